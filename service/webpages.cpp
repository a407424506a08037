/*
 * Builds the service's HTML pages as UTF-8 bytes. Every page goes through page(), which wraps a
 * body in one shared layout with an embedded style sheet. workDiary() reads a member's stored
 * diary entries from the data folder, sitePage() answers the fixed pages listed in kPages, and
 * snapPage() shows a snap or its password form. Member and team details come from ServiceState,
 * and each value taken from there, from files or from the query is escaped before it goes into the
 * HTML.
 */
#include "webpages.h"

#include "servicestate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QUrlQuery>

#include <algorithm>

namespace {

// One style sheet inlined into every page's head, so a page needs no second request.
const char kStyle[] = "body{font-family:'Noto Sans','DejaVu Sans',sans-serif;margin:0;color:#222;"
                      "background:#f4f4f4}"
                      "header{background:#323232;color:#fff;padding:12px 24px;font-size:18px}"
                      "main{padding:16px 24px;max-width:960px}"
                      "table{border-collapse:collapse;width:100%;background:#fff}"
                      "th,td{border-bottom:1px solid #ddd;padding:6px 8px;text-align:left;"
                      "vertical-align:top}"
                      "th{background:#e8e8e8}img.thumb{width:160px;border:1px solid #ccc}"
                      ".memo{color:#777}.empty{color:#777;font-style:italic}";

// One fixed page: the path name it answers to, its heading and title, and its single line of text.
struct PageInfo
{
    const char *page;
    const char *title;
    const char *text;
};

const PageInfo kPages[] = {
    { "Academy.php", "Academy", "Courses and guides for contractors." },
    { "Add_Job.php", "Post a job", "Describe the work you need done." },
    { "Browse_ContractorCategories.php", "Find contractors", "Browse contractors by category." },
    { "My_Mail.php", "My Mail", "Your messages from clients and team members." },
    { "Work_DiaryLogs.php", "Time logs", "Your tracked time, day by day." },
    { "Financial_Activity.php", "Financial activity", "Your payments and invoices." },
    { "Profile.php", "Profile", "A member's public profile." },
    { "Brows_Jobs_Result.php", "Job search", "Jobs that match your search." },
    { "signup.php", "Sign up", "Create a free account." },
    { "aboutus.php", "About us", "About the KestrelWorkshop Team Room." },
    { "Tool_Calendar.php", "Team calendar", "The team's shared calendar." },
    { "Tool_Files.php", "Shared files", "Files shared in your teams." },
    { "Tool_Tasks.php", "Task board", "Your team's tasks." },
    { "Tool_Wiki.php", "Team wiki", "Your team's notes and documents." },
};

} // namespace

WebPages::WebPages(ServiceState &state, const QString &dataDir)
    : m_state(state)
    , m_dataDir(dataDir)
{ }

QString WebPages::escape(const QString &text)
{
    // Escapes &, <, > and double quotes, so the text can go into element content and into quoted
    // attributes.
    return text.toHtmlEscaped();
}

QByteArray WebPages::page(const QString &title, const QString &body) const
{
    // The body is inserted unescaped, so callers escape every value they put into it. The
    // three-argument arg fills both %1 markers in one pass and does not rescan substituted text,
    // so a % sign inside the title or body stays as it is.
    const QString html = QStringLiteral("<!DOCTYPE html>\n<html lang=\"en\"><head><meta "
                                        "charset=\"utf-8\"><title>%1 - KestrelWorkshop</title>"
                                        "<style>%2</style></head><body><header>KestrelWorkshop "
                                        "&middot; %1</header><main>%3</main></body></html>\n")
                             .arg(escape(title), QLatin1String(kStyle), body);
    return html.toUtf8();
}

QByteArray WebPages::notFound() const
{
    return page(QStringLiteral("Not found"), QStringLiteral("<p>There is no such page.</p>"));
}

QByteArray WebPages::workDiary(int memberId, int roomId) const
{
    // An unknown member gets a normal page with a message, not the notFound page.
    const auto member = m_state.member(memberId);
    if (!member)
        return page(QStringLiteral("Work diary"),
            QStringLiteral("<p class=\"empty\">There is "
                           "no member with this id.</p>"));
    // The team is optional: an unknown roomId just leaves out the team line.
    const auto team = m_state.team(roomId);

    struct Entry
    {
        QString received;
        QString image;
        QJsonObject fields;
    };
    QList<Entry> entries;
    const QDir memberDir(QDir(m_dataDir).filePath(QStringLiteral("diaries/%1").arg(memberId)));
    for (const QString &day : memberDir.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QDir dayDir(memberDir.filePath(day));
        for (const QString &name : dayDir.entryList({ QStringLiteral("*.json") }, QDir::Files)) {
            QFile file(dayDir.filePath(name));
            // An unreadable file is skipped; an unparsable one yields an empty object.
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QJsonObject o = QJsonDocument::fromJson(file.readAll()).object();
            // With roomId above zero, only entries whose Diary_TeamRoomID text parses to that
            // number are kept; with roomId zero or less, all are kept, including ones with empty
            // fields.
            if (roomId > 0 && o.value("Diary_TeamRoomID").toString().toInt() != roomId)
                continue;
            // For member 7, day folder d1 and image a.png, the link is /diaries/7/d1/a.png.
            entries.append({ o.value("received").toString(),
                QStringLiteral("/diaries/%1/%2/%3")
                    .arg(memberId)
                    .arg(day, o.value("image").toString()),
                o });
        }
    }
    // Sorted by the received text, largest first, as a plain string comparison.
    std::sort(entries.begin(), entries.end(),
        [](const Entry &a, const Entry &b) { return a.received > b.received; });

    QString body = QStringLiteral("<h2>%1</h2>")
                       .arg(escape(member->firstName + QLatin1Char(' ') + member->lastName));
    if (team)
        body += QStringLiteral("<p>Team: %1</p>").arg(escape(team->name));
    if (entries.isEmpty()) {
        body += QStringLiteral("<p class=\"empty\">No work diary entries yet.</p>");
    } else {
        body += QStringLiteral("<table><tr><th>Screenshot</th><th>Time</th><th>Memo</th>"
                               "<th>Window</th><th>Keys</th><th>Mouse</th></tr>");
        // The image path serves both as the link and as the thumbnail source, so clicking opens
        // the full screenshot.
        for (const Entry &e : qAsConst(entries)) {
            const QJsonObject &f = e.fields;
            body += QStringLiteral("<tr><td><a href=\"%1\"><img class=\"thumb\" src=\"%1\" "
                                   "alt=\"screenshot\"></a></td><td>%2<br><span class=\"memo\">"
                                   "timer %3</span></td><td>%4</td><td>%5</td><td>%6</td>"
                                   "<td>%7</td></tr>")
                        .arg(escape(e.image), escape(e.received),
                            escape(f.value("Diary_Timer").toString()),
                            escape(f.value("Diary_Title").toString()),
                            escape(f.value("Diary_ActiveWindow").toString()),
                            escape(f.value("Diary_KeyStrokes").toString()),
                            escape(f.value("Diary_MouseClicks").toString()));
        }
        body += QStringLiteral("</table>");
    }
    return page(QStringLiteral("Work diary"), body);
}

QByteArray WebPages::sitePage(const QString &pageName, const QString &query) const
{
    for (const PageInfo &info : kPages) {
        if (pageName != QLatin1String(info.page))
            continue;
        QString body = QStringLiteral("<h2>%1</h2><p>%2</p>")
                           .arg(escape(QString::fromLatin1(info.title)),
                               escape(QString::fromLatin1(info.text)));
        const QUrlQuery q(query);
        if (pageName == QLatin1String("Profile.php")) {
            // A missing or non-numeric ID parses to 0.
            const auto member = m_state.member(q.queryItemValue("ID").toInt());
            body += member ? QStringLiteral("<p>%1 %2 (%3)</p>")
                                 .arg(escape(member->firstName), escape(member->lastName),
                                     escape(member->userName))
                           : QStringLiteral("<p class=\"empty\">Unknown member.</p>");
        } else if (pageName == QLatin1String("Brows_Jobs_Result.php")) {
            // Filter_Keyword is fully decoded, with percent escapes turned into characters, before
            // it is escaped, so the search text shows readably.
            body += QStringLiteral("<p>Search: <b>%1</b></p><p class=\"empty\">No jobs "
                                   "found.</p>")
                        .arg(escape(q.queryItemValue("Filter_Keyword", QUrl::FullyDecoded)));
        }
        return page(QString::fromLatin1(info.title), body);
    }
    // An empty array for an unknown page lets the caller choose its own answer, such as
    // notFound().
    return QByteArray();
}

QByteArray WebPages::snapPage(const QString &code, const QJsonObject &fields, bool passwordNeeded,
    bool passwordWrong, const QString &imageQuery) const
{
    const QString title = fields.value("Screensnap_Title").toString();
    // While a password is needed, neither the snap's title nor its description appears. The form
    // uses GET, so the password comes back as a query item named password.
    if (passwordNeeded) {
        QString body = QStringLiteral("<h2>Protected snap</h2>");
        if (passwordWrong)
            body += QStringLiteral("<p>Wrong password.</p>");
        body += QStringLiteral("<form method=\"get\"><input type=\"password\" name=\"password\">"
                               " <button>Show</button></form>");
        return page(QStringLiteral("Screen snap"), body);
    }
    // imageQuery is appended to the image URL, so the image request carries the same parameters:
    // code ab with imageQuery ?password=x gives /s/ab.png?password=x.
    const QString body = QStringLiteral("<h2>%1</h2><p>%2</p><p><img src=\"/s/%3.png%4\" "
                                        "alt=\"snap\" style=\"max-width:100%\"></p>")
                             .arg(escape(title), escape(fields.value("Screensnap_Desc").toString()),
                                 escape(code), escape(imageQuery));
    // An empty snap title falls back to a generic one.
    return page(title.isEmpty() ? QStringLiteral("Screen snap") : title, body);
}

/*
 * Checks the German translation two ways: by reading the .ts sources directly, and by installing
 * translations through TranslationLoader while the program runs. ReadTs turns a .ts file into a
 * flat list of messages. Markers pulls out the placeholders of a text so that a source and its
 * translation can be compared. The source check needs KW_SOURCE_DIR to point at the source tree.
 * The run-time checks install translators into the application, and each row removes them so it
 * does not leak into the next.
 */
#include "commandline.h"
#include "testmain.h"
#include "translationloader.h"

#include <QDomDocument>
#include <QFile>
#include <QRegularExpression>

// The translations compiled into the program and the .ts files they come from.
class TestTranslation : public QObject
{
    Q_OBJECT

    struct Message
    {
        // Name of the enclosing context element, so that equal source texts in different contexts
        // stay apart.
        QString context;
        QString source;
        QString translation;
        // True only when the translation element has no type attribute at all, so any type value
        // counts as not done.
        bool finished = false;
    };

    // Returns an empty list when the file is missing or is not well-formed XML, so callers must
    // treat empty as a failure rather than as "nothing to translate".
    static QVector<Message> ReadTs(const QString &name)
    {
        QVector<Message> messages;
        QFile file(qEnvironmentVariable("KW_SOURCE_DIR") + "/src/translations/" + name);
        if (!file.open(QIODevice::ReadOnly))
            return messages;
        QDomDocument document;
        if (!document.setContent(&file))
            return messages;
        const QDomNodeList contexts = document.elementsByTagName("context");
        for (int i = 0; i < contexts.size(); ++i) {
            const QDomElement context = contexts.at(i).toElement();
            const QString contextName = context.firstChildElement("name").text();
            // Walks only the direct message children of each context; messages nested anywhere
            // else are not read.
            for (QDomElement m = context.firstChildElement("message"); !m.isNull();
                 m = m.nextSiblingElement("message")) {
                const QDomElement translation = m.firstChildElement("translation");
                messages.append({ contextName, m.firstChildElement("source").text(),
                    translation.text(), !translation.hasAttribute("type") });
            }
        }
        return messages;
    }

    // The printf and %n markers of a text, in order.
    static QStringList Markers(const QString &text)
    {
        // Matches positional markers such as %1 or %12, and printf conversions with an optional
        // zero flag and width, such as %s, %d or %02d. A literal "%%" is not matched as a pair, so
        // each % of it is tried on its own.
        static const QRegularExpression marker("%(\\d+|0?\\d*[ds])");
        QStringList found;
        for (auto it = marker.globalMatch(text); it.hasNext();)
            found << it.next().captured(0);
        return found;
    }

private slots:
    void germanIsCompleteAndKeepsMarkers()
    {
        const QVector<Message> templ = ReadTs("kestrelworkshop.ts");
        const QVector<Message> german = ReadTs("kestrelworkshop_de.ts");
        // Guards the loop below: if the template could not be read, it would find nothing missing
        // and pass silently.
        QVERIFY(!templ.isEmpty());
        QSet<QString> translated;
        for (const Message &m : german) {
            const QString where = m.context + ": " + m.source;
            QVERIFY2(m.finished && !m.translation.isEmpty(), qPrintable("untranslated " + where));
            // The marker lists must match in content and in order, for example ["%1", "%2"] on
            // both sides.
            QVERIFY2(Markers(m.source) == Markers(m.translation), qPrintable(where));
            // Context and source are joined with a newline, which a context name cannot hold, so
            // two different pairs never make the same key.
            translated.insert(m.context + '\n' + m.source);
        }
        // Extra German entries that are absent from the template are allowed; only gaps in German
        // fail.
        for (const Message &m : templ)
            QVERIFY2(translated.contains(m.context + '\n' + m.source),
                qPrintable("missing in German: " + m.context + ": " + m.source));
    }

    void locales_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("found");
        // The German rows expect the translated word, and the rows with no translation found
        // expect the untranslated source text.
        QTest::addColumn<QString>("password"); // AuthDialog's "Password" afterwards

        QTest::newRow("German") << "de_DE" << true << "Passwort";
        // de_AT has no file of its own in these rows but is still expected to find the German
        // translation.
        QTest::newRow("Austrian German") << "de_AT" << true << "Passwort";
        QTest::newRow("English") << "en_US" << false << "Password";
        QTest::newRow("French, not translated") << "fr_FR" << false << "Password";
    }

    void locales()
    {
        QFETCH(QString, locale);
        QFETCH(bool, found);
        QFETCH(QString, password);

        // Install reports whether any translation was found for the locale.
        QCOMPARE(TranslationLoader::Install(QLocale(locale)), found);
        QCOMPARE(QCoreApplication::translate("AuthDialog", "Password"), password);
        // the installed translators go with the next row
        for (QTranslator *t : QCoreApplication::instance()->findChildren<QTranslator *>()) {
            // Only translators that are children of the application object are found here; each is
            // uninstalled before it is deleted so the application never keeps a dangling
            // translator.
            QCoreApplication::removeTranslator(t);
            delete t;
        }
    }

    void germanHelp()
    {
        // Installed here and not removed, so this must stay the last test that depends on the
        // translator state.
        QVERIFY(TranslationLoader::Install(QLocale("de_DE")));
        CommandLine commandLine;
        // Port 0 is out of range, so parsing fails and Output holds the translated error text.
        QCOMPARE(commandLine.Parse({ "kestrelworkshop-client", "--chat-port", "0" }),
            CommandLine::Outcome::Error);
        QCOMPARE(commandLine.Output(),
            QString("--chat-port: „0“ ist keine Portnummer von 1 bis 65535."));
    }
};

KW_TEST_MAIN(TestTranslation)
#include "tst_translation.moc"

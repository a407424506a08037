#pragma once

// Data roles of a roster list row. The numbers are the row data contract between the list
// manager that fills the rows and the delegate that paints them; several lie below
// Qt::UserRole on purpose. "-" in a comment means the role is set on member rows only.
namespace RosterRole {
enum : int {
    Picture = 1, // group: arrow picture; member: avatar
    Text = 2, // group: "name (description)"; member: full name
    StatusText = 3, // -
    ActivityPicture = 6, // -
    TimeText = 7, // -
    MenuPicture = 8, // - context-menu icon, absent for offline members
    RoomId = 10,
    MemberId = 11, // -1 on group rows
    Memo = 12, // -
    IsGroup = 50,
    TextColor = 61,
    StatusColor = 62, // -
    FontFamily = 64,
    FontSize = 65,
    FontBold = 66,
    FontItalic = 67,
    StatusFontFamily = 68, // -
    StatusFontSize = 69,
    StatusFontBold = 70,
    StatusFontItalic = 71,
    RowHeight = 72,
    TallRowHeight = 74, // -
    BorderColor = 76,
    BackgroundColor = 77,
    IsWorking = 78, // -
    ButtonsShown = 83, // -
    ChatPicture = 85, // -
    WorkDiaryPicture = 86, // -
    Dimmed = 87, // -
    AccessibleName = 90, // the row as assistive tools read it: team name; member name and status
    MemoColor = 621, // -
    TimeFontFamily = 711, // -
    TimeFontSize = 712,
    TimeFontBold = 713,
    TimeFontItalic = 714
};
} // namespace RosterRole

/*
 * Names the form fields and fixed values of the service's requests and answers, so the sending and
 * receiving code use the same spelling.
 */
#pragma once

// Field names and fixed values of the service's API, shared by every request and answer.
namespace ApiFields {

inline constexpr char FormDisposition[] = "form-data";
inline constexpr char ImageDisposition[] = "image/x-png";
// The multipart separator placed between form parts; it must not occur inside any part's data.
inline constexpr char Boundary[] = "7db288ed04bc";
inline constexpr char UploadFileName[] = "screenshot.png";

// The field that carries the session key returned by sign-in.
inline constexpr char HashKey[] = "Hash_Key";

inline constexpr char DiaryActiveWindow[] = "Diary_ActiveWindow";
inline constexpr char DiaryKeyStrokes[] = "Diary_KeyStrokes";
inline constexpr char DiaryMachineDetails[] = "Diary_MachineDetails";
inline constexpr char DiaryMouseClicks[] = "Diary_MouseClicks";
// The diary fields and the Screensnap fields below are parallel sets for the two kinds of upload;
// snaps add a description, a permission and a password.
inline constexpr char DiaryImage[] = "Diary_Image";
inline constexpr char DiaryTeamRoomId[] = "Diary_TeamRoomID";
inline constexpr char DiaryTitle[] = "Diary_Title";
inline constexpr char DiaryTimer[] = "Diary_Timer";

inline constexpr char SnapActiveWindow[] = "Screensnap_ActiveWindow";
inline constexpr char SnapKeyStrokes[] = "Screensnap_KeyStrokes";
inline constexpr char SnapMachineDetails[] = "Screensnap_MachineDetails";
inline constexpr char SnapMouseClicks[] = "Screensnap_MouseClicks";
inline constexpr char SnapImage[] = "Screensnap_Image";
inline constexpr char SnapTeamRoomId[] = "Screensnap_TeamRoomID";
inline constexpr char SnapTitle[] = "Screensnap_Title";
inline constexpr char SnapDesc[] = "Screensnap_Desc";
inline constexpr char SnapPermission[] = "Screensnap_Permission";
inline constexpr char SnapPassword[] = "Screensnap_Password";

// The allowed values of the Screensnap_Permission field.
inline constexpr char PermissionPublic[] = "Public";
inline constexpr char PermissionTeam[] = "Team";
inline constexpr char PermissionPassword[] = "Password";

inline constexpr char ListItem[] = "numeric-key";

inline constexpr char UpdatePlatform[] = "Linux";

} // namespace ApiFields

<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>AuthDialog</name>
    <message>
        <source>Login</source>
        <translation>Anmeldung</translation>
    </message>
    <message>
        <source>Email</source>
        <translation>E-Mail</translation>
    </message>
    <message>
        <source>login@example.com</source>
        <translation>login@example.com</translation>
    </message>
    <message>
        <source>Login name</source>
        <translation>Anmeldename</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Passwort</translation>
    </message>
    <message>
        <source>password</source>
        <translation>Passwort</translation>
    </message>
    <message>
        <source>LOG IN</source>
        <translation>ANMELDEN</translation>
    </message>
    <message>
        <source>&lt;a href=&quot;/Sites/1/Main/signup.php&quot; style=&quot;color:#000000; text-decoration:none&quot;&gt;SIGN UP FOR A FREE ACCOUNT&lt;/a&gt;</source>
        <translation>&lt;a href=&quot;/Sites/1/Main/signup.php&quot; style=&quot;color:#000000; text-decoration:none&quot;&gt;KOSTENLOS REGISTRIEREN&lt;/a&gt;</translation>
    </message>
    <message>
        <source>&lt;a href=&quot;/Sites/1/Main/aboutus.php&quot; style=&quot;color:#000000; text-decoration:none&quot;&gt;ABOUT US&lt;/a&gt;</source>
        <translation>&lt;a href=&quot;/Sites/1/Main/aboutus.php&quot; style=&quot;color:#000000; text-decoration:none&quot;&gt;ÜBER UNS&lt;/a&gt;</translation>
    </message>
    <message>
        <source>Track your working time and keep your team&apos;s work diary up to date.</source>
        <translation>Erfassen Sie Ihre Arbeitszeit und halten Sie das Arbeitstagebuch Ihres Teams aktuell.</translation>
    </message>
    <message>
        <source>Please check your user name and password</source>
        <translation>Bitte prüfen Sie Benutzernamen und Passwort</translation>
    </message>
    <message>
        <source>Network is not accessible now!</source>
        <translation>Das Netzwerk ist zurzeit nicht erreichbar!</translation>
    </message>
    <message>
        <source>Some errors on login<byte value="xd"/>
Please check your network</source>
        <translation>Bei der Anmeldung sind Fehler aufgetreten<byte value="xd"/>
Bitte prüfen Sie Ihre Netzwerkverbindung</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>Team Room client: track working time for your team and see your teammates.</source>
        <translation>Team-Room-Client: Arbeitszeit für Ihr Team erfassen und Ihre Teammitglieder sehen.</translation>
    </message>
    <message>
        <source>Address of the service&apos;s API, as https://host[:port].</source>
        <translation>Adresse der Schnittstelle des Dienstes, als https://Host[:Port].</translation>
    </message>
    <message>
        <source>url</source>
        <translation>URL</translation>
    </message>
    <message>
        <source>Address of the service&apos;s web site, as https://host[:port].</source>
        <translation>Adresse der Website des Dienstes, als https://Host[:Port].</translation>
    </message>
    <message>
        <source>Host name of the chat server.</source>
        <translation>Hostname des Chat-Servers.</translation>
    </message>
    <message>
        <source>host</source>
        <translation>Host</translation>
    </message>
    <message>
        <source>Port of the chat server (1 to 65535).</source>
        <translation>Port des Chat-Servers (1 bis 65535).</translation>
    </message>
    <message>
        <source>port</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>PEM file of extra certificate authorities to trust; an empty value trusts the system&apos;s authorities only.</source>
        <translation>PEM-Datei mit zusätzlichen vertrauenswürdigen Zertifizierungsstellen; ein leerer Wert vertraut nur den Stellen des Systems.</translation>
    </message>
    <message>
        <source>file</source>
        <translation>Datei</translation>
    </message>
    <message>
        <source>Unexpected argument &quot;%1&quot;.</source>
        <translation>Unerwartetes Argument „%1“.</translation>
    </message>
    <message>
        <source>--api-url: &quot;%1&quot; is not an address like https://host[:port].</source>
        <translation>--api-url: „%1“ ist keine Adresse der Form https://Host[:Port].</translation>
    </message>
    <message>
        <source>--web-url: &quot;%1&quot; is not an address like https://host[:port].</source>
        <translation>--web-url: „%1“ ist keine Adresse der Form https://Host[:Port].</translation>
    </message>
    <message>
        <source>--chat-host: &quot;%1&quot; is not a host name.</source>
        <translation>--chat-host: „%1“ ist kein Hostname.</translation>
    </message>
    <message>
        <source>--chat-port: &quot;%1&quot; is not a port number from 1 to 65535.</source>
        <translation>--chat-port: „%1“ ist keine Portnummer von 1 bis 65535.</translation>
    </message>
    <message>
        <source>--ca-certificates: &quot;%1&quot; is not a readable file.</source>
        <translation>--ca-certificates: „%1“ ist keine lesbare Datei.</translation>
    </message>
    <message>
        <source>--ca-certificates: &quot;%1&quot; holds no PEM certificate.</source>
        <translation>--ca-certificates: „%1“ enthält kein PEM-Zertifikat.</translation>
    </message>
    <message>
        <source>Try &quot;%1 --help&quot; for the options.</source>
        <translation>„%1 --help“ zeigt die Optionen.</translation>
    </message>
</context>
<context>
    <name>ExitConfirm</name>
    <message>
        <source>Confirm Exit</source>
        <translation>Beenden bestätigen</translation>
    </message>
    <message>
        <source>Exit KestrelWorkshop - Team Room?</source>
        <translation>KestrelWorkshop - Team Room beenden?</translation>
    </message>
    <message>
        <source>Do not ask me again</source>
        <translation>Nicht mehr fragen</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>LastSnapshot</name>
    <message>
        <source>Last snapshot - KestrelWorkshop Team Room</source>
        <translation>Letzte Aufnahme - KestrelWorkshop Team Room</translation>
    </message>
    <message>
        <source>Display:</source>
        <translation>Bildschirm:</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Totals: %d kbd event(s), %d mouse event(s))<byte value="xd"/>
<byte value="xd"/>
</source>
        <translation>Summe: %d Tastatur-Ereignis(se), %d Maus-Ereignis(se))<byte value="xd"/>
<byte value="xd"/>
</translation>
    </message>
    <message>
        <source>%02d:%02d:%02d - %d kbd event(s), %d mouse event(s)<byte value="xd"/>
<byte value="xd"/>
</source>
        <translation>%02d:%02d:%02d - %d Tastatur-Ereignis(se), %d Maus-Ereignis(se)<byte value="xd"/>
<byte value="xd"/>
</translation>
    </message>
</context>
<context>
    <name>ListWidgetManager</name>
    <message>
        <source>ONLINE</source>
        <translation>ONLINE</translation>
    </message>
    <message>
        <source>DO NOT DISTURB</source>
        <translation>NICHT STÖREN</translation>
    </message>
    <message>
        <source>ONLINE - IDLE</source>
        <translation>ONLINE - UNTÄTIG</translation>
    </message>
    <message>
        <source>OFFLINE</source>
        <translation>OFFLINE</translation>
    </message>
    <message>
        <source>ONLINE - CACHED</source>
        <translation>ONLINE - ZWISCHENGESPEICHERT</translation>
    </message>
    <message>
        <source>1 team</source>
        <translation>1 Team</translation>
    </message>
    <message>
        <source>%1 teams</source>
        <translation>%1 Teams</translation>
    </message>
</context>
<context>
    <name>Memo</name>
    <message>
        <source>Memo - KestrelWorkshop Team Room</source>
        <translation>Notiz - KestrelWorkshop Team Room</translation>
    </message>
    <message>
        <source>Memo</source>
        <translation>Notiz</translation>
    </message>
    <message>
        <source>User: </source>
        <translation>Benutzer: </translation>
    </message>
    <message>
        <source>Company:</source>
        <translation>Firma:</translation>
    </message>
    <message>
        <source>Enter a memo:</source>
        <translation>Notiz eingeben:</translation>
    </message>
    <message>
        <source>Previous memos:</source>
        <translation>Frühere Notizen:</translation>
    </message>
    <message>
        <source>Remind me:</source>
        <translation>Erinnern:</translation>
    </message>
    <message>
        <source>in 15 minutes</source>
        <translation>in 15 Minuten</translation>
    </message>
    <message>
        <source>in 30 minutes</source>
        <translation>in 30 Minuten</translation>
    </message>
    <message>
        <source>in 1 hour</source>
        <translation>in 1 Stunde</translation>
    </message>
    <message>
        <source>in 2 hours</source>
        <translation>in 2 Stunden</translation>
    </message>
    <message>
        <source>never</source>
        <translation>nie</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>PreviewWidget</name>
    <message>
        <source>Preview</source>
        <translation>Vorschau</translation>
    </message>
    <message>
        <source>Mouse left button click - exit</source>
        <translation>Linke Maustaste - schließen</translation>
    </message>
</context>
<context>
    <name>RemindDialog</name>
    <message>
        <source>Memo reminder - KestrelWorkshop Team Room</source>
        <translation>Notiz-Erinnerung - KestrelWorkshop Team Room</translation>
    </message>
    <message>
        <source>Memo:</source>
        <translation>Notiz:</translation>
    </message>
    <message>
        <source>Change memo</source>
        <translation>Notiz ändern</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>Reminders</name>
    <message>
        <source>Please set memo...</source>
        <translation>Bitte eine Notiz eingeben...</translation>
    </message>
    <message>
        <source>Memo...</source>
        <translation>Notiz...</translation>
    </message>
    <message>
        <source>Stop reminder</source>
        <translation>Erinnerung bei gestoppter Zeiterfassung</translation>
    </message>
    <message>
        <source>Time tracking is stopped!

 Memo: </source>
        <translation>Die Zeiterfassung ist gestoppt!

 Notiz: </translation>
    </message>
</context>
<context>
    <name>RosterWindow</name>
    <message>
        <source>KestrelWorkshop - Team Room</source>
        <translation>KestrelWorkshop - Team Room</translation>
    </message>
    <message>
        <source>ONLINE</source>
        <translation>ONLINE</translation>
    </message>
    <message>
        <source>Change status</source>
        <translation>Status ändern</translation>
    </message>
    <message>
        <source>LOG TIME ON</source>
        <translation>ZEIT ERFASSEN</translation>
    </message>
    <message>
        <source>Log time: OFF</source>
        <translation>Zeiterfassung: AUS</translation>
    </message>
    <message>
        <source>Team to track time for</source>
        <translation>Team für die Zeiterfassung</translation>
    </message>
    <message>
        <source>Current Status</source>
        <translation>Aktueller Status</translation>
    </message>
    <message>
        <source>Room View      </source>
        <translation>Raumansicht    </translation>
    </message>
    <message>
        <source>My Tools       </source>
        <translation>Meine Werkzeuge</translation>
    </message>
    <message>
        <source>My Finance   </source>
        <translation>Meine Finanzen</translation>
    </message>
    <message>
        <source>About KWS    </source>
        <translation>Über KWS     </translation>
    </message>
    <message>
        <source>Internet Services</source>
        <translation>Internetdienste</translation>
    </message>
    <message>
        <source>&lt;a href=&quot;/Sites/1/Main/Academy.php&quot; style=&quot;color:#ffffff; text-decoration:none&quot;&gt;Academy&lt;/a&gt;</source>
        <translation>&lt;a href=&quot;/Sites/1/Main/Academy.php&quot; style=&quot;color:#ffffff; text-decoration:none&quot;&gt;Akademie&lt;/a&gt;</translation>
    </message>
    <message>
        <source>&lt;a href=&quot;/Sites/1/Main/Add_Job.php&quot; style=&quot;color:#ffffff; text-decoration:none&quot;&gt;Post job&lt;/a&gt;</source>
        <translation>&lt;a href=&quot;/Sites/1/Main/Add_Job.php&quot; style=&quot;color:#ffffff; text-decoration:none&quot;&gt;Auftrag einstellen&lt;/a&gt;</translation>
    </message>
    <message>
        <source>&lt;a href=&quot;/Sites/1/Main/Browse_ContractorCategories.php&quot; style=&quot;color:#ffffff; text-decoration:none&quot;&gt;Find contractors&lt;/a&gt;</source>
        <translation>&lt;a href=&quot;/Sites/1/Main/Browse_ContractorCategories.php&quot; style=&quot;color:#ffffff; text-decoration:none&quot;&gt;Auftragnehmer finden&lt;/a&gt;</translation>
    </message>
    <message>
        <source>&lt;a href=&quot;/Sites/1/Main/My_Mail.php&quot; style=&quot;color:#ffffff; text-decoration:none&quot;&gt;My Mail&lt;/a&gt;</source>
        <translation>&lt;a href=&quot;/Sites/1/Main/My_Mail.php&quot; style=&quot;color:#ffffff; text-decoration:none&quot;&gt;Meine Post&lt;/a&gt;</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Suchen</translation>
    </message>
    <message>
        <source>Teamwork Tools</source>
        <translation>Teamwerkzeuge</translation>
    </message>
    <message>
        <source>No teams available for you now</source>
        <translation>Zurzeit sind keine Teams für Sie verfügbar</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>Chat status</source>
        <translation>Chat-Status</translation>
    </message>
    <message>
        <source>Select team</source>
        <translation>Team wählen</translation>
    </message>
    <message>
        <source>View</source>
        <translation>Ansicht</translation>
    </message>
    <message>
        <source>Tools</source>
        <translation>Werkzeuge</translation>
    </message>
    <message>
        <source>Screensnap</source>
        <translation>Bildschirmausschnitt</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Hilfe</translation>
    </message>
    <message>
        <source>Available</source>
        <translation>Verfügbar</translation>
    </message>
    <message>
        <source>Busy</source>
        <translation>Beschäftigt</translation>
    </message>
    <message>
        <source>Memo...</source>
        <translation>Notiz...</translation>
    </message>
    <message>
        <source>menu</source>
        <translation>Menü</translation>
    </message>
    <message>
        <source>Start tracking time</source>
        <translation>Zeiterfassung starten</translation>
    </message>
    <message>
        <source>Meter...</source>
        <translation>Zähler...</translation>
    </message>
    <message>
        <source>Last snapshot</source>
        <translation>Letzte Aufnahme</translation>
    </message>
    <message>
        <source>Sign out</source>
        <translation>Abmelden</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Show offline users</source>
        <translation>Abgemeldete Benutzer zeigen</translation>
    </message>
    <message>
        <source>Group users by team</source>
        <translation>Benutzer nach Team gruppieren</translation>
    </message>
    <message>
        <source>Expand all</source>
        <translation>Alle aufklappen</translation>
    </message>
    <message>
        <source>Collapse all</source>
        <translation>Alle zuklappen</translation>
    </message>
    <message>
        <source>Dock Team Room</source>
        <translation>Team Room andocken</translation>
    </message>
    <message>
        <source>Snap the whole desktop</source>
        <translation>Ganzen Bildschirm aufnehmen</translation>
    </message>
    <message>
        <source>Snap 1 display...</source>
        <translation>Bildschirm 1 aufnehmen...</translation>
    </message>
    <message>
        <source>Snap 2 display...</source>
        <translation>Bildschirm 2 aufnehmen...</translation>
    </message>
    <message>
        <source>Snap 3 display...</source>
        <translation>Bildschirm 3 aufnehmen...</translation>
    </message>
    <message>
        <source>Work diary</source>
        <translation>Arbeitstagebuch</translation>
    </message>
    <message>
        <source>Time logs</source>
        <translation>Zeitprotokolle</translation>
    </message>
    <message>
        <source>Reports</source>
        <translation>Berichte</translation>
    </message>
    <message>
        <source>My mail</source>
        <translation>Meine Post</translation>
    </message>
    <message>
        <source>Profile</source>
        <translation>Profil</translation>
    </message>
    <message>
        <source>Preferences</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Start  conversation</source>
        <translation>Unterhaltung beginnen</translation>
    </message>
    <message>
        <source>Work diary...</source>
        <translation>Arbeitstagebuch...</translation>
    </message>
    <message>
        <source>I LAST WORKED AT: </source>
        <translation>ZULETZT GEARBEITET: </translation>
    </message>
    <message>
        <source>Short URL:
</source>
        <translation>Kurz-URL:
</translation>
    </message>
    <message>
        <source>has been placed in clipboard</source>
        <translation>wurde in die Zwischenablage gelegt</translation>
    </message>
    <message>
        <source>KestrelWorkshop Team Room</source>
        <translation>KestrelWorkshop Team Room</translation>
    </message>
    <message>
        <source>Log time OFF</source>
        <translation>Zeiterfassung AUS</translation>
    </message>
    <message>
        <source>Log time: ON</source>
        <translation>Zeiterfassung: AN</translation>
    </message>
    <message>
        <source>Stop tracking time</source>
        <translation>Zeiterfassung beenden</translation>
    </message>
    <message>
        <source>Time tracking has been stopped</source>
        <translation>Die Zeiterfassung wurde beendet</translation>
    </message>
    <message>
        <source>ONLINE - IDLE</source>
        <translation>ONLINE - UNTÄTIG</translation>
    </message>
    <message>
        <source>ONLINE - CACHED</source>
        <translation>ONLINE - ZWISCHENGESPEICHERT</translation>
    </message>
    <message>
        <source>DO NOT DISTURB</source>
        <translation>NICHT STÖREN</translation>
    </message>
    <message>
        <source>Working</source>
        <translation>Bei der Arbeit</translation>
    </message>
    <message>
        <source>Do not disturb</source>
        <translation>Nicht stören</translation>
    </message>
    <message>
        <source>Idle</source>
        <translation>Untätig</translation>
    </message>
    <message>
        <source>Online</source>
        <translation>Online</translation>
    </message>
    <message>
        <source>Do not distrub</source>
        <translation>Nicht stören</translation>
    </message>
    <message>
        <source>1 chat</source>
        <translation>1 Chat</translation>
    </message>
    <message>
        <source>chats</source>
        <translation>Chats</translation>
    </message>
    <message>
        <source>groups</source>
        <translation>Gruppen</translation>
    </message>
    <message>
        <source>Cache is full</source>
        <translation>Zwischenspeicher ist voll</translation>
    </message>
    <message>
        <source>Writing to cache...</source>
        <translation>Schreibe in den Zwischenspeicher...</translation>
    </message>
    <message>
        <source>Cache can not be written</source>
        <translation>Zwischenspeicher kann nicht geschrieben werden</translation>
    </message>
    <message>
        <source>Uploading cache...</source>
        <translation>Lade Zwischenspeicher hoch...</translation>
    </message>
    <message>
        <source>Can not capture 2 display!</source>
        <translation>Bildschirm 2 kann nicht aufgenommen werden!</translation>
    </message>
    <message>
        <source>Can not capture 3 display!</source>
        <translation>Bildschirm 3 kann nicht aufgenommen werden!</translation>
    </message>
</context>
<context>
    <name>StopReminder</name>
    <message>
        <source>Reminder - KestrelWorkshop - Team Room</source>
        <translation>Erinnerung - KestrelWorkshop - Team Room</translation>
    </message>
    <message>
        <source>Time tracking is stopped.</source>
        <translation>Die Zeiterfassung ist gestoppt.</translation>
    </message>
    <message>
        <source>Memo: </source>
        <translation>Notiz: </translation>
    </message>
    <message>
        <source>Remind me</source>
        <translation>Erinnern in</translation>
    </message>
    <message>
        <source>2 minutes</source>
        <translation>2 Minuten</translation>
    </message>
    <message>
        <source>5 minutes</source>
        <translation>5 Minuten</translation>
    </message>
    <message>
        <source>10 minutes</source>
        <translation>10 Minuten</translation>
    </message>
    <message>
        <source>15 minutes</source>
        <translation>15 Minuten</translation>
    </message>
    <message>
        <source>30 minutes</source>
        <translation>30 Minuten</translation>
    </message>
    <message>
        <source>Snooze</source>
        <translation>Später</translation>
    </message>
    <message>
        <source>Memo...</source>
        <translation>Notiz...</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Starten</translation>
    </message>
</context>
<context>
    <name>TrayIcon</name>
    <message>
        <source>Open Team Room</source>
        <translation>Team Room öffnen</translation>
    </message>
    <message>
        <source>Room view</source>
        <translation>Raumansicht</translation>
    </message>
    <message>
        <source>Show offline users</source>
        <translation>Abgemeldete Benutzer zeigen</translation>
    </message>
    <message>
        <source>Group users by team</source>
        <translation>Benutzer nach Team gruppieren</translation>
    </message>
    <message>
        <source>Expand all</source>
        <translation>Alle aufklappen</translation>
    </message>
    <message>
        <source>Collapse all</source>
        <translation>Alle zuklappen</translation>
    </message>
    <message>
        <source>Chat</source>
        <translation>Chat</translation>
    </message>
    <message>
        <source>Available</source>
        <translation>Verfügbar</translation>
    </message>
    <message>
        <source>Busy</source>
        <translation>Beschäftigt</translation>
    </message>
    <message>
        <source>Memo...</source>
        <translation>Notiz...</translation>
    </message>
    <message>
        <source>Select team</source>
        <translation>Team wählen</translation>
    </message>
    <message>
        <source>Start tracking time</source>
        <translation>Zeiterfassung starten</translation>
    </message>
    <message>
        <source>Last snapshot</source>
        <translation>Letzte Aufnahme</translation>
    </message>
    <message>
        <source>Sign out</source>
        <translation>Abmelden</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>Stop tracking time</source>
        <translation>Zeiterfassung beenden</translation>
    </message>
</context>
<context>
    <name>popupWindow</name>
    <message>
        <source>popupWindow</source>
        <translation>popupWindow</translation>
    </message>
    <message>
        <source>username and company</source>
        <translation>Benutzername und Firma</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>TextLabel</source>
        <translation>TextLabel</translation>
    </message>
    <message>
        <source>Click to preview</source>
        <translation>Klicken für Vorschau</translation>
    </message>
    <message>
        <source>DISCARDED!</source>
        <translation>VERWORFEN!</translation>
    </message>
    <message>
        <source>Discard this screenshot</source>
        <translation>Diese Aufnahme verwerfen</translation>
    </message>
    <message>
        <source>TRASH</source>
        <translation>PAPIERKORB</translation>
    </message>
    <message>
        <source>Memo:</source>
        <translation>Notiz:</translation>
    </message>
    <message>
        <source>Memo...</source>
        <translation>Notiz...</translation>
    </message>
    <message>
        <source>Short URL:
</source>
        <translation>Kurz-URL:
</translation>
    </message>
    <message>
        <source>has been placed in clipboard</source>
        <translation>wurde in die Zwischenablage gelegt</translation>
    </message>
</context>
</TS>

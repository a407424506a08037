<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1">
<context>
    <name>AuthDialog</name>
    <message>
        <source>Login</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Email</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>login@example.com</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Login name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>LOG IN</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;a href=&quot;/Sites/1/Main/signup.php&quot; style=&quot;color:#000000; text-decoration:none&quot;&gt;SIGN UP FOR A FREE ACCOUNT&lt;/a&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;a href=&quot;/Sites/1/Main/aboutus.php&quot; style=&quot;color:#000000; text-decoration:none&quot;&gt;ABOUT US&lt;/a&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Track your working time and keep your team&apos;s work diary up to date.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please check your user name and password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Network is not accessible now!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Some errors on login<byte value="xd"/>
Please check your network</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>Team Room client: track working time for your team and see your teammates.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Address of the service&apos;s API, as https://host[:port].</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>url</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Address of the service&apos;s web site, as https://host[:port].</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Host name of the chat server.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>host</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Port of the chat server (1 to 65535).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>port</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PEM file of extra certificate authorities to trust; an empty value trusts the system&apos;s authorities only.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unexpected argument &quot;%1&quot;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--api-url: &quot;%1&quot; is not an address like https://host[:port].</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--web-url: &quot;%1&quot; is not an address like https://host[:port].</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--chat-host: &quot;%1&quot; is not a host name.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--chat-port: &quot;%1&quot; is not a port number from 1 to 65535.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--ca-certificates: &quot;%1&quot; is not a readable file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--ca-certificates: &quot;%1&quot; holds no PEM certificate.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Try &quot;%1 --help&quot; for the options.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ExitConfirm</name>
    <message>
        <source>Confirm Exit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Exit KestrelWorkshop - Team Room?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do not ask me again</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Exit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LastSnapshot</name>
    <message>
        <source>Last snapshot - KestrelWorkshop Team Room</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Display:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Totals: %d kbd event(s), %d mouse event(s))<byte value="xd"/>
<byte value="xd"/>
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%02d:%02d:%02d - %d kbd event(s), %d mouse event(s)<byte value="xd"/>
<byte value="xd"/>
</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ListWidgetManager</name>
    <message>
        <source>ONLINE</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DO NOT DISTURB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ONLINE - IDLE</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OFFLINE</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ONLINE - CACHED</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1 team</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 teams</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Memo</name>
    <message>
        <source>Memo - KestrelWorkshop Team Room</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Memo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>User: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Company:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter a memo:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Previous memos:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remind me:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>in 15 minutes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>in 30 minutes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>in 1 hour</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>in 2 hours</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>never</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PreviewWidget</name>
    <message>
        <source>Preview</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mouse left button click - exit</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>RemindDialog</name>
    <message>
        <source>Memo reminder - KestrelWorkshop Team Room</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Memo:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Change memo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Reminders</name>
    <message>
        <source>Please set memo...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Memo...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop reminder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Time tracking is stopped!

 Memo: </source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>RosterWindow</name>
    <message>
        <source>KestrelWorkshop - Team Room</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ONLINE</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Change status</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>LOG TIME ON</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Log time: OFF</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Team to track time for</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Current Status</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Room View      </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>My Tools       </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>My Finance   </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>About KWS    </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Internet Services</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;a href=&quot;/Sites/1/Main/Academy.php&quot; style=&quot;color:#ffffff; text-decoration:none&quot;&gt;Academy&lt;/a&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;a href=&quot;/Sites/1/Main/Add_Job.php&quot; style=&quot;color:#ffffff; text-decoration:none&quot;&gt;Post job&lt;/a&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;a href=&quot;/Sites/1/Main/Browse_ContractorCategories.php&quot; style=&quot;color:#ffffff; text-decoration:none&quot;&gt;Find contractors&lt;/a&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;a href=&quot;/Sites/1/Main/My_Mail.php&quot; style=&quot;color:#ffffff; text-decoration:none&quot;&gt;My Mail&lt;/a&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Search</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Teamwork Tools</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No teams available for you now</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Status</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Chat status</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select team</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>View</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tools</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Screensnap</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Help</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Available</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Busy</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Memo...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>menu</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start tracking time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Meter...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Last snapshot</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sign out</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show offline users</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Group users by team</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Expand all</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Collapse all</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Dock Team Room</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Snap the whole desktop</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Snap 1 display...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Snap 2 display...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Snap 3 display...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Work diary</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Time logs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reports</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>My mail</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Profile</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Preferences</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start  conversation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Work diary...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>I LAST WORKED AT: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Short URL:
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>has been placed in clipboard</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>KestrelWorkshop Team Room</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Log time OFF</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Log time: ON</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop tracking time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Time tracking has been stopped</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ONLINE - IDLE</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ONLINE - CACHED</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DO NOT DISTURB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Working</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do not disturb</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Idle</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Online</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do not distrub</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1 chat</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>chats</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>groups</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cache is full</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Writing to cache...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cache can not be written</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Uploading cache...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can not capture 2 display!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can not capture 3 display!</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>StopReminder</name>
    <message>
        <source>Reminder - KestrelWorkshop - Team Room</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Time tracking is stopped.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Memo: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remind me</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>2 minutes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>5 minutes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>10 minutes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>15 minutes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>30 minutes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Snooze</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Memo...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TrayIcon</name>
    <message>
        <source>Open Team Room</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Room view</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show offline users</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Group users by team</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Expand all</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Collapse all</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Chat</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Available</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Busy</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Memo...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select team</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start tracking time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Last snapshot</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sign out</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Exit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop tracking time</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>popupWindow</name>
    <message>
        <source>popupWindow</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>username and company</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TextLabel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Click to preview</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DISCARDED!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Discard this screenshot</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TRASH</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Memo:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Memo...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Short URL:
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>has been placed in clipboard</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>

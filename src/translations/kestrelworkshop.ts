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
    <name>CaptureController</name>
    <message>
        <source>Uploading cache...</source>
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
        <source>The desktop could not be captured</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ChatController</name>
    <message>
        <source>Broadcast message:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New message from </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New message from: </source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ChatWindowDialog</name>
    <message>
        <source>Kestrelworkshop chat</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show messages from</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Conversation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Message</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Type a message and press Return</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Last conversation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Last 50 messages</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Today</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Last week</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Last 30 days</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show messages from: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Kestrelworkshop chat - </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not sent: the chat is not connected.</source>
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
        <source>PEM file of the certificate authorities to trust, then the only ones trusted; an empty value trusts the system&apos;s authorities.</source>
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
    <message>
        <source>Open the memo of the running client (to bind to a key).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Snap the whole desktop in the running client (to bind to a key).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--memo and --snap cannot be given together.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The running client does not accept --%1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The client is not running: start it first, then --%1 asks it.</source>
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
        <source>1 team</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 teams</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Roster</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1, %2</source>
        <comment>member row read aloud: full name, status</comment>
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
    <name>PaintTools</name>
    <message>
        <source>ToolBox</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tool: pen</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Click for the drawing menu</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Current tool</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pen width:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1 px</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Click to type a pen width</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pen width</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Color:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Click to pick a colour</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pen colour</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Red</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Green</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Yellow</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>White</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Black</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Move up (5 px)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Move down (5 px)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Move left (5 px)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Move right (5 px)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Move up (1 px)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Move down (1 px)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Move left (1 px)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Move right (1 px)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Decrease height (5 px)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Increase height (5 px)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Decrease width (5 px)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Increase width (5 px)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Decrease height (1 px)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Increase height (1 px)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Decrease width (1 px)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Increase width (1 px)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Width</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Color</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Move last object</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Resize last object</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Undo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ctrl+Z</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Redo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ctrl+Shift+Z</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reset</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ctrl+R</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 px</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Highlighter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>H</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Solid</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>S</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Starting arrow</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ending arrow</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pen</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>P</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Line</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>L</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rectangle</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>R</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ellipse</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>E</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Text</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>T</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Callout</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>C</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Blur</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Crop</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hide toolbox</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>D</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete last object</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Exit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Esc</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tool: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tool: line</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tool: rectangle</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tool: ellipse</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tool: text</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tool: callout</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tool: blur</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tool: crop</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tool width</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>KestrelWorkshop ScreenSnap</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show tool box</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hide tool box</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Kestrel ScreenSnap</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PasswordSet</name>
    <message>
        <source>Set password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Password:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Confirm password:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Confirm password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Password can not be empty!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Passwords are different!</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PortalGlobalHotKeys</name>
    <message>
        <source>Team Room hot key %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Preferences</name>
    <message>
        <source>Preferences - KestrelWorkshop Team Room</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Preference pages</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>General</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Time tracking</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Snapshots</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Advanced</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Appearance</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hotkeys</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Launch at system startup</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sign in at launch</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Confirm at exit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Click on tray icon:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start \ Stop</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open Team Room</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set reminder on stop</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop if computer is lock or screensaver is on</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Time tracking is off reminder:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Dialog</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Balloon</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>None</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Time tracking is off reminder delay</source>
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
        <source>Memo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Memo change reminder:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Memo reminder dialog</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Memo reminder balloon</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No memo reminder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Memo change reminder delay</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1 hours</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>2 hours</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Keep</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Number of previous memos kept</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>previous memos</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pressing &lt;Enter&gt; in memo:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Confirms dialog</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add new line</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Snapshot notifaction</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enable snapshot notification</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Shot notification for:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Snapshot notification time in seconds</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>seconds</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sound:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Off</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sound off</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Default</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Default sound</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Own sound</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Own sound file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Browse</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Play</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start minimized</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Display security warnings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Status</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>When I stop tracking time set my chat status to private</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>When I start tracking time set my chat status to working</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Log</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Location:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Log location</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Limit size</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Log size limit in megabytes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>5</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>10</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>20</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>30</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MBytes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop logging</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reset all settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Window:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Window</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Roster window</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Conversation Window</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Element:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Element</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Font...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Color...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reset</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hot key actions</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Team room</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Preferences</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop tracking time</source>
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
        <source>Snap the whole desktop</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Snap 1st display</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Snap 2nd display</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Snap 3rd display</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hot key</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ctrl</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Alt</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Shift</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Key:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Apply</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 (in use by another program)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is in use by another program. Choose another combination.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Messages</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Recent Incoming Message</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Recent Outgoing Message</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Incoming Message</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Outgoing Message</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Group name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>User name (active)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Memo (active)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>User name (inactive)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Group cursor background</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Group cursor border</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>User cursor background</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>User cursor border</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start logging</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open sound...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sound files(*.wav)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Desktop shortcuts note</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This desktop lets no program grab keys, so these hot keys cannot work here. Bind these commands in the desktop&apos;s own keyboard shortcut settings instead:
kestrelworkshop-client --memo   (memo)
kestrelworkshop-client --snap   (snap the whole desktop)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PresenceMonitor</name>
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
    <name>RestAPI</name>
    <message>
        <source>The certificate of %1 has expired</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The certificate of %1 is not valid yet</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The certificate of %1 has been revoked</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The certificate presented is not for %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The certificate of %1 is not trusted</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The certificate of %1 is not valid</source>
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
        <source>Room View</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>My Tools</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>My Finance</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>About KWS</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ScreenSnapSaveDialog</name>
    <message>
        <source>ScreenSnap is ready</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Created by:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Created by</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Team</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Created on:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Created on</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Title:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Whole desktop</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Title</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Description:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Description</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Premissions:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Public</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Snap password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Snap preview</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy to clipboard</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save to desktop</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Preferences</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Draw</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Upload</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Discard</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Image has been copied to clipboard</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save screensnap</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The picture could not be saved to %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save screensnap to...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Png images(*.png)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ScreenSnapWidget</name>
    <message>
        <source>Screen snap</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>pen</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>line</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>rectangle</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ellipse</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>text</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>callout</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>blur</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>crop</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ScreensnapEditor</name>
    <message>
        <source>Snap drawing area</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SnapController</name>
    <message>
        <source>Screen Snap</source>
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
    <message>
        <source>The screen snap could not be uploaded. Please try again.</source>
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
    <name>TrackingSession</name>
    <message>
        <source>Time tracking has been stopped</source>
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
    <name>UniverseDeviceChecker</name>
    <message>
        <source>Kestrel Team Room Critical Warning</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>KestrelWorkshop - Team Room Critical Warning</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Due to system restrictions KestrelWorkshop - Team Room is unable to count keyboard events properly.

KestrelWorkshop - Team Room counts keyboard and mouse events only in an X11 session. In order to allow it to count all keyboard events, please sign in to an X11 (Xorg) session of your desktop.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Due to system restrictions KestrelWorkshop - Team Room is unable to count keyboard events properly.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>KestrelWorkshop - Team Room counts keyboard and mouse events only in an X11 session. In order to allow it to count all keyboard events, please sign in to an X11 (Xorg) session of your desktop.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>On this Wayland desktop KestrelWorkshop - Team Room counts keyboard and mouse events from the computer&apos;s input devices, which your account may not read. Only the number of presses is counted, never which keys.

To allow it, either add your account to the &quot;input&quot; group and sign in again:
    sudo usermod -aG input $USER
or install the input rule that comes with the program:
    sudo install -m 644 -t /etc/udev/rules.d \
        /usr/share/kestrelworkshop-client/70-kestrelworkshop-input.rules
    sudo udevadm control --reload
    sudo udevadm trigger --subsystem-match=input --action=change

Either way, other programs you run can then read these devices too.</source>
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
<context>
    <name>textTool</name>
    <message>
        <source>Snap text</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Text:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Text</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Font</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Size:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Font size</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bold</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Italic</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Underline</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Strikeout</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Contrast background</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>AaBbYyZz</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Font preview</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>updateDialog</name>
    <message>
        <source>Optional update</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Update offer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New version of KestrelWorkshop - Team Room is available.

Current version %1 - available version %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Update</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Download progress</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Download last version...
Please wait...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Update error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error on downloading lastest update!</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>

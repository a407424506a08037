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
    <name>CaptureController</name>
    <message>
        <source>Uploading cache...</source>
        <translation>Lade Zwischenspeicher hoch...</translation>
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
        <source>The desktop could not be captured</source>
        <translation>Der Desktop konnte nicht aufgenommen werden</translation>
    </message>
</context>
<context>
    <name>ChatController</name>
    <message>
        <source>Broadcast message:</source>
        <translation>Rundnachricht:</translation>
    </message>
    <message>
        <source>New message from </source>
        <translation>Neue Nachricht von </translation>
    </message>
    <message>
        <source>New message from: </source>
        <translation>Neue Nachricht von: </translation>
    </message>
</context>
<context>
    <name>ChatWindowDialog</name>
    <message>
        <source>Kestrelworkshop chat</source>
        <translation>Kestrelworkshop chat</translation>
    </message>
    <message>
        <source>Show messages from</source>
        <translation>Nachrichten anzeigen seit</translation>
    </message>
    <message>
        <source>Conversation</source>
        <translation>Unterhaltung</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>Nachricht</translation>
    </message>
    <message>
        <source>Type a message and press Return</source>
        <translation>Nachricht eingeben und Eingabe drücken</translation>
    </message>
    <message>
        <source>Last conversation</source>
        <translation>Letzte Unterhaltung</translation>
    </message>
    <message>
        <source>Last 50 messages</source>
        <translation>Letzte 50 Nachrichten</translation>
    </message>
    <message>
        <source>Today</source>
        <translation>Heute</translation>
    </message>
    <message>
        <source>Last week</source>
        <translation>Letzte Woche</translation>
    </message>
    <message>
        <source>Last 30 days</source>
        <translation>Letzte 30 Tage</translation>
    </message>
    <message>
        <source>Show messages from: </source>
        <translation>Nachrichten anzeigen seit: </translation>
    </message>
    <message>
        <source>Kestrelworkshop chat - </source>
        <translation>Kestrelworkshop chat - </translation>
    </message>
    <message>
        <source>Not sent: the chat is not connected.</source>
        <translation>Nicht gesendet: der Chat ist nicht verbunden.</translation>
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
        <source>PEM file of the certificate authorities to trust, then the only ones trusted; an empty value trusts the system&apos;s authorities.</source>
        <translation>PEM-Datei der vertrauenswürdigen Zertifizierungsstellen, denen dann allein vertraut wird; ein leerer Wert vertraut den Stellen des Systems.</translation>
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
    <message>
        <source>Open the memo of the running client (to bind to a key).</source>
        <translation>Öffnet das Memo des laufenden Clients (zum Belegen einer Taste).</translation>
    </message>
    <message>
        <source>Snap the whole desktop in the running client (to bind to a key).</source>
        <translation>Nimmt im laufenden Client den ganzen Desktop auf (zum Belegen einer Taste).</translation>
    </message>
    <message>
        <source>--memo and --snap cannot be given together.</source>
        <translation>--memo und --snap können nicht zusammen angegeben werden.</translation>
    </message>
    <message>
        <source>The running client does not accept --%1.</source>
        <translation>Der laufende Client nimmt --%1 nicht an.</translation>
    </message>
    <message>
        <source>The client is not running: start it first, then --%1 asks it.</source>
        <translation>Der Client läuft nicht: Starten Sie ihn zuerst, dann erreicht ihn --%1.</translation>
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
        <source>1 team</source>
        <translation>1 Team</translation>
    </message>
    <message>
        <source>%1 teams</source>
        <translation>%1 Teams</translation>
    </message>
    <message>
        <source>Roster</source>
        <translation>Teilnehmerliste</translation>
    </message>
    <message>
        <source>%1, %2</source>
        <comment>member row read aloud: full name, status</comment>
        <translation>%1, %2</translation>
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
    <name>PaintTools</name>
    <message>
        <source>ToolBox</source>
        <translation>Werkzeugkasten</translation>
    </message>
    <message>
        <source>Tool: pen</source>
        <translation>Werkzeug: Stift</translation>
    </message>
    <message>
        <source>Click for the drawing menu</source>
        <translation>Klicken für das Zeichenmenü</translation>
    </message>
    <message>
        <source>Current tool</source>
        <translation>Aktuelles Werkzeug</translation>
    </message>
    <message>
        <source>Pen width:</source>
        <translation>Stiftbreite:</translation>
    </message>
    <message>
        <source>1 px</source>
        <translation>1 px</translation>
    </message>
    <message>
        <source>Click to type a pen width</source>
        <translation>Klicken, um eine Stiftbreite einzugeben</translation>
    </message>
    <message>
        <source>Pen width</source>
        <translation>Stiftbreite</translation>
    </message>
    <message>
        <source>Color:</source>
        <translation>Farbe:</translation>
    </message>
    <message>
        <source>Click to pick a colour</source>
        <translation>Klicken, um eine Farbe zu wählen</translation>
    </message>
    <message>
        <source>Pen colour</source>
        <translation>Stiftfarbe</translation>
    </message>
    <message>
        <source>Red</source>
        <translation>Rot</translation>
    </message>
    <message>
        <source>Green</source>
        <translation>Grün</translation>
    </message>
    <message>
        <source>Yellow</source>
        <translation>Gelb</translation>
    </message>
    <message>
        <source>White</source>
        <translation>Weiß</translation>
    </message>
    <message>
        <source>Black</source>
        <translation>Schwarz</translation>
    </message>
    <message>
        <source>Move up (5 px)</source>
        <translation>Nach oben verschieben (5 px)</translation>
    </message>
    <message>
        <source>Move down (5 px)</source>
        <translation>Nach unten verschieben (5 px)</translation>
    </message>
    <message>
        <source>Move left (5 px)</source>
        <translation>Nach links verschieben (5 px)</translation>
    </message>
    <message>
        <source>Move right (5 px)</source>
        <translation>Nach rechts verschieben (5 px)</translation>
    </message>
    <message>
        <source>Move up (1 px)</source>
        <translation>Nach oben verschieben (1 px)</translation>
    </message>
    <message>
        <source>Move down (1 px)</source>
        <translation>Nach unten verschieben (1 px)</translation>
    </message>
    <message>
        <source>Move left (1 px)</source>
        <translation>Nach links verschieben (1 px)</translation>
    </message>
    <message>
        <source>Move right (1 px)</source>
        <translation>Nach rechts verschieben (1 px)</translation>
    </message>
    <message>
        <source>Decrease height (5 px)</source>
        <translation>Höhe verringern (5 px)</translation>
    </message>
    <message>
        <source>Increase height (5 px)</source>
        <translation>Höhe vergrößern (5 px)</translation>
    </message>
    <message>
        <source>Decrease width (5 px)</source>
        <translation>Breite verringern (5 px)</translation>
    </message>
    <message>
        <source>Increase width (5 px)</source>
        <translation>Breite vergrößern (5 px)</translation>
    </message>
    <message>
        <source>Decrease height (1 px)</source>
        <translation>Höhe verringern (1 px)</translation>
    </message>
    <message>
        <source>Increase height (1 px)</source>
        <translation>Höhe vergrößern (1 px)</translation>
    </message>
    <message>
        <source>Decrease width (1 px)</source>
        <translation>Breite verringern (1 px)</translation>
    </message>
    <message>
        <source>Increase width (1 px)</source>
        <translation>Breite vergrößern (1 px)</translation>
    </message>
    <message>
        <source>Width</source>
        <translation>Breite</translation>
    </message>
    <message>
        <source>Color</source>
        <translation>Farbe</translation>
    </message>
    <message>
        <source>Move last object</source>
        <translation>Letztes Objekt verschieben</translation>
    </message>
    <message>
        <source>Resize last object</source>
        <translation>Größe des letzten Objekts ändern</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Rückgängig</translation>
    </message>
    <message>
        <source>Ctrl+Z</source>
        <translation>Ctrl+Z</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>Wiederherstellen</translation>
    </message>
    <message>
        <source>Ctrl+Shift+Z</source>
        <translation>Ctrl+Shift+Z</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Zurücksetzen</translation>
    </message>
    <message>
        <source>Ctrl+R</source>
        <translation>Ctrl+R</translation>
    </message>
    <message>
        <source>%1 px</source>
        <translation>%1 px</translation>
    </message>
    <message>
        <source>Select...</source>
        <translation>Auswählen...</translation>
    </message>
    <message>
        <source>Highlighter</source>
        <translation>Textmarker</translation>
    </message>
    <message>
        <source>H</source>
        <translation>H</translation>
    </message>
    <message>
        <source>Solid</source>
        <translation>Deckend</translation>
    </message>
    <message>
        <source>S</source>
        <translation>S</translation>
    </message>
    <message>
        <source>Starting arrow</source>
        <translation>Pfeil am Anfang</translation>
    </message>
    <message>
        <source>Ending arrow</source>
        <translation>Pfeil am Ende</translation>
    </message>
    <message>
        <source>Pen</source>
        <translation>Stift</translation>
    </message>
    <message>
        <source>P</source>
        <translation>P</translation>
    </message>
    <message>
        <source>Line</source>
        <translation>Linie</translation>
    </message>
    <message>
        <source>L</source>
        <translation>L</translation>
    </message>
    <message>
        <source>Rectangle</source>
        <translation>Rechteck</translation>
    </message>
    <message>
        <source>R</source>
        <translation>R</translation>
    </message>
    <message>
        <source>Ellipse</source>
        <translation>Ellipse</translation>
    </message>
    <message>
        <source>E</source>
        <translation>E</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>T</source>
        <translation>T</translation>
    </message>
    <message>
        <source>Callout</source>
        <translation>Legende</translation>
    </message>
    <message>
        <source>C</source>
        <translation>C</translation>
    </message>
    <message>
        <source>Blur</source>
        <translation>Weichzeichnen</translation>
    </message>
    <message>
        <source>Crop</source>
        <translation>Zuschneiden</translation>
    </message>
    <message>
        <source>Hide toolbox</source>
        <translation>Werkzeugkasten ausblenden</translation>
    </message>
    <message>
        <source>D</source>
        <translation>D</translation>
    </message>
    <message>
        <source>Delete last object</source>
        <translation>Letztes Objekt löschen</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>Esc</source>
        <translation>Esc</translation>
    </message>
    <message>
        <source>Tool: </source>
        <translation>Werkzeug: </translation>
    </message>
    <message>
        <source>Tool: line</source>
        <translation>Werkzeug: Linie</translation>
    </message>
    <message>
        <source>Tool: rectangle</source>
        <translation>Werkzeug: Rechteck</translation>
    </message>
    <message>
        <source>Tool: ellipse</source>
        <translation>Werkzeug: Ellipse</translation>
    </message>
    <message>
        <source>Tool: text</source>
        <translation>Werkzeug: Text</translation>
    </message>
    <message>
        <source>Tool: callout</source>
        <translation>Werkzeug: Legende</translation>
    </message>
    <message>
        <source>Tool: blur</source>
        <translation>Werkzeug: Weichzeichnen</translation>
    </message>
    <message>
        <source>Tool: crop</source>
        <translation>Werkzeug: Zuschneiden</translation>
    </message>
    <message>
        <source>Tool width</source>
        <translation>Werkzeugbreite</translation>
    </message>
    <message>
        <source>KestrelWorkshop ScreenSnap</source>
        <translation>KestrelWorkshop ScreenSnap</translation>
    </message>
    <message>
        <source>Show tool box</source>
        <translation>Werkzeugkasten einblenden</translation>
    </message>
    <message>
        <source>Hide tool box</source>
        <translation>Werkzeugkasten ausblenden</translation>
    </message>
    <message>
        <source>Kestrel ScreenSnap</source>
        <translation>Kestrel ScreenSnap</translation>
    </message>
</context>
<context>
    <name>PasswordSet</name>
    <message>
        <source>Set password</source>
        <translation>Passwort festlegen</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Passwort:</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Passwort</translation>
    </message>
    <message>
        <source>Confirm password:</source>
        <translation>Passwort bestätigen:</translation>
    </message>
    <message>
        <source>Confirm password</source>
        <translation>Passwort bestätigen</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Password can not be empty!</source>
        <translation>Das Passwort darf nicht leer sein!</translation>
    </message>
    <message>
        <source>Passwords are different!</source>
        <translation>Die Passwörter stimmen nicht überein!</translation>
    </message>
</context>
<context>
    <name>PortalGlobalHotKeys</name>
    <message>
        <source>Team Room hot key %1</source>
        <translation>Team-Room-Tastenkürzel %1</translation>
    </message>
</context>
<context>
    <name>Preferences</name>
    <message>
        <source>Preferences - KestrelWorkshop Team Room</source>
        <translation>Einstellungen - KestrelWorkshop Team Room</translation>
    </message>
    <message>
        <source>Preference pages</source>
        <translation>Einstellungsseiten</translation>
    </message>
    <message>
        <source>General</source>
        <translation>Allgemein</translation>
    </message>
    <message>
        <source>Time tracking</source>
        <translation>Zeiterfassung</translation>
    </message>
    <message>
        <source>Snapshots</source>
        <translation>Bildschirmaufnahmen</translation>
    </message>
    <message>
        <source>Advanced</source>
        <translation>Erweitert</translation>
    </message>
    <message>
        <source>Appearance</source>
        <translation>Darstellung</translation>
    </message>
    <message>
        <source>Hotkeys</source>
        <translation>Tastenkürzel</translation>
    </message>
    <message>
        <source>Launch at system startup</source>
        <translation>Beim Systemstart starten</translation>
    </message>
    <message>
        <source>Sign in at launch</source>
        <translation>Beim Start anmelden</translation>
    </message>
    <message>
        <source>Confirm at exit</source>
        <translation>Beenden bestätigen</translation>
    </message>
    <message>
        <source>Click on tray icon:</source>
        <translation>Klick auf das Symbol im Infobereich:</translation>
    </message>
    <message>
        <source>Start \ Stop</source>
        <translation>Start \ Stopp</translation>
    </message>
    <message>
        <source>Open Team Room</source>
        <translation>Team Room öffnen</translation>
    </message>
    <message>
        <source>Set reminder on stop</source>
        <translation>Erinnerung beim Anhalten festlegen</translation>
    </message>
    <message>
        <source>Stop if computer is lock or screensaver is on</source>
        <translation>Anhalten, wenn der Computer gesperrt oder der Bildschirmschoner aktiv ist</translation>
    </message>
    <message>
        <source>Time tracking is off reminder:</source>
        <translation>Erinnerung bei ausgeschalteter Zeiterfassung:</translation>
    </message>
    <message>
        <source>Dialog</source>
        <translation>Dialog</translation>
    </message>
    <message>
        <source>Balloon</source>
        <translation>Sprechblase</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Keine</translation>
    </message>
    <message>
        <source>Time tracking is off reminder delay</source>
        <translation>Verzögerung der Erinnerung bei ausgeschalteter Zeiterfassung</translation>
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
        <source>Memo</source>
        <translation>Notiz</translation>
    </message>
    <message>
        <source>Memo change reminder:</source>
        <translation>Erinnerung an die Notiz:</translation>
    </message>
    <message>
        <source>Memo reminder dialog</source>
        <translation>Notizerinnerung als Dialog</translation>
    </message>
    <message>
        <source>Memo reminder balloon</source>
        <translation>Notizerinnerung als Sprechblase</translation>
    </message>
    <message>
        <source>No memo reminder</source>
        <translation>Keine Notizerinnerung</translation>
    </message>
    <message>
        <source>Memo change reminder delay</source>
        <translation>Verzögerung der Erinnerung an die Notiz</translation>
    </message>
    <message>
        <source>1 hours</source>
        <translation>1 Stunde</translation>
    </message>
    <message>
        <source>2 hours</source>
        <translation>2 Stunden</translation>
    </message>
    <message>
        <source>Keep</source>
        <translation>Behalten</translation>
    </message>
    <message>
        <source>Number of previous memos kept</source>
        <translation>Anzahl der aufbewahrten früheren Notizen</translation>
    </message>
    <message>
        <source>previous memos</source>
        <translation>frühere Notizen</translation>
    </message>
    <message>
        <source>Pressing &lt;Enter&gt; in memo:</source>
        <translation>&lt;Eingabe&gt; in der Notiz:</translation>
    </message>
    <message>
        <source>Confirms dialog</source>
        <translation>Bestätigungsdialoge</translation>
    </message>
    <message>
        <source>Add new line</source>
        <translation>Neue Zeile einfügen</translation>
    </message>
    <message>
        <source>Snapshot notifaction</source>
        <translation>Benachrichtigung über Bildschirmaufnahmen</translation>
    </message>
    <message>
        <source>Enable snapshot notification</source>
        <translation>Benachrichtigung bei Bildschirmaufnahmen aktivieren</translation>
    </message>
    <message>
        <source>Shot notification for:</source>
        <translation>Benachrichtigung über Aufnahmen für:</translation>
    </message>
    <message>
        <source>Snapshot notification time in seconds</source>
        <translation>Anzeigedauer der Benachrichtigung in Sekunden</translation>
    </message>
    <message>
        <source>seconds</source>
        <translation>Sekunden</translation>
    </message>
    <message>
        <source>Sound:</source>
        <translation>Klang:</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>Aus</translation>
    </message>
    <message>
        <source>Sound off</source>
        <translation>Klang aus</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>Default sound</source>
        <translation>Standardklang</translation>
    </message>
    <message>
        <source>Own sound</source>
        <translation>Eigener Klang</translation>
    </message>
    <message>
        <source>Own sound file</source>
        <translation>Eigene Klangdatei</translation>
    </message>
    <message>
        <source>Browse</source>
        <translation>Durchsuchen</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>Abspielen</translation>
    </message>
    <message>
        <source>Start minimized</source>
        <translation>Minimiert starten</translation>
    </message>
    <message>
        <source>Display security warnings</source>
        <translation>Sicherheitswarnungen anzeigen</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>When I stop tracking time set my chat status to private</source>
        <translation>Beim Beenden der Zeiterfassung meinen Chat-Status auf privat setzen</translation>
    </message>
    <message>
        <source>When I start tracking time set my chat status to working</source>
        <translation>Beim Start der Zeiterfassung meinen Chat-Status auf &quot;Bei der Arbeit&quot; setzen</translation>
    </message>
    <message>
        <source>Log</source>
        <translation>Protokoll</translation>
    </message>
    <message>
        <source>Location:</source>
        <translation>Ort:</translation>
    </message>
    <message>
        <source>Log location</source>
        <translation>Ort des Protokolls</translation>
    </message>
    <message>
        <source>Limit size</source>
        <translation>Größe begrenzen</translation>
    </message>
    <message>
        <source>Log size limit in megabytes</source>
        <translation>Größenbegrenzung des Protokolls in Megabyte</translation>
    </message>
    <message>
        <source>1</source>
        <translation>1</translation>
    </message>
    <message>
        <source>2</source>
        <translation>2</translation>
    </message>
    <message>
        <source>3</source>
        <translation>3</translation>
    </message>
    <message>
        <source>5</source>
        <translation>5</translation>
    </message>
    <message>
        <source>10</source>
        <translation>10</translation>
    </message>
    <message>
        <source>20</source>
        <translation>20</translation>
    </message>
    <message>
        <source>30</source>
        <translation>30</translation>
    </message>
    <message>
        <source>MBytes</source>
        <translation>MByte</translation>
    </message>
    <message>
        <source>Stop logging</source>
        <translation>Protokollierung beenden</translation>
    </message>
    <message>
        <source>Reset all settings</source>
        <translation>Alle Einstellungen zurücksetzen</translation>
    </message>
    <message>
        <source>Window:</source>
        <translation>Fenster:</translation>
    </message>
    <message>
        <source>Window</source>
        <translation>Fenster</translation>
    </message>
    <message>
        <source>Roster window</source>
        <translation>Fenster der Teilnehmerliste</translation>
    </message>
    <message>
        <source>Conversation Window</source>
        <translation>Unterhaltungsfenster</translation>
    </message>
    <message>
        <source>Element:</source>
        <translation>Element:</translation>
    </message>
    <message>
        <source>Element</source>
        <translation>Element</translation>
    </message>
    <message>
        <source>Font...</source>
        <translation>Schrift...</translation>
    </message>
    <message>
        <source>Color...</source>
        <translation>Farbe...</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Zurücksetzen</translation>
    </message>
    <message>
        <source>Hot key actions</source>
        <translation>Aktionen der Tastenkürzel</translation>
    </message>
    <message>
        <source>Team room</source>
        <translation>Teamraum</translation>
    </message>
    <message>
        <source>Preferences</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Stop tracking time</source>
        <translation>Zeiterfassung beenden</translation>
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
        <source>Snap the whole desktop</source>
        <translation>Ganzen Bildschirm aufnehmen</translation>
    </message>
    <message>
        <source>Snap 1st display</source>
        <translation>Bildschirm 1 aufnehmen</translation>
    </message>
    <message>
        <source>Snap 2nd display</source>
        <translation>Bildschirm 2 aufnehmen</translation>
    </message>
    <message>
        <source>Snap 3rd display</source>
        <translation>Bildschirm 3 aufnehmen</translation>
    </message>
    <message>
        <source>Hot key</source>
        <translation>Tastenkürzel</translation>
    </message>
    <message>
        <source>Ctrl</source>
        <translation>Strg</translation>
    </message>
    <message>
        <source>Alt</source>
        <translation>Alt</translation>
    </message>
    <message>
        <source>Shift</source>
        <translation>Umschalt</translation>
    </message>
    <message>
        <source>Key:</source>
        <translation>Taste:</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Übernehmen</translation>
    </message>
    <message>
        <source>%1 (in use by another program)</source>
        <translation>%1 (von einem anderen Programm belegt)</translation>
    </message>
    <message>
        <source>%1 is in use by another program. Choose another combination.</source>
        <translation>%1 wird von einem anderen Programm verwendet. Wählen Sie eine andere Kombination.</translation>
    </message>
    <message>
        <source>Messages</source>
        <translation>Nachrichten</translation>
    </message>
    <message>
        <source>Recent Incoming Message</source>
        <translation>Letzte eingehende Nachricht</translation>
    </message>
    <message>
        <source>Recent Outgoing Message</source>
        <translation>Letzte ausgehende Nachricht</translation>
    </message>
    <message>
        <source>Incoming Message</source>
        <translation>Eingehende Nachricht</translation>
    </message>
    <message>
        <source>Outgoing Message</source>
        <translation>Ausgehende Nachricht</translation>
    </message>
    <message>
        <source>Group name</source>
        <translation>Gruppenname</translation>
    </message>
    <message>
        <source>User name (active)</source>
        <translation>Benutzername (aktiv)</translation>
    </message>
    <message>
        <source>Memo (active)</source>
        <translation>Notiz (aktiv)</translation>
    </message>
    <message>
        <source>User name (inactive)</source>
        <translation>Benutzername (inaktiv)</translation>
    </message>
    <message>
        <source>Group cursor background</source>
        <translation>Hintergrund der Gruppenauswahl</translation>
    </message>
    <message>
        <source>Group cursor border</source>
        <translation>Rahmen der Gruppenauswahl</translation>
    </message>
    <message>
        <source>User cursor background</source>
        <translation>Hintergrund der Benutzerauswahl</translation>
    </message>
    <message>
        <source>User cursor border</source>
        <translation>Rahmen der Benutzerauswahl</translation>
    </message>
    <message>
        <source>Start logging</source>
        <translation>Protokollierung starten</translation>
    </message>
    <message>
        <source>Open sound...</source>
        <translation>Klang öffnen...</translation>
    </message>
    <message>
        <source>Sound files(*.wav)</source>
        <translation>Klangdateien(*.wav)</translation>
    </message>
    <message>
        <source>Desktop shortcuts note</source>
        <translation>Hinweis zu Desktop-Tastenkürzeln</translation>
    </message>
    <message>
        <source>This desktop lets no program grab keys, so these hot keys cannot work here. Bind these commands in the desktop&apos;s own keyboard shortcut settings instead:
kestrelworkshop-client --memo   (memo)
kestrelworkshop-client --snap   (snap the whole desktop)</source>
        <translation>Dieser Desktop lässt kein Programm Tasten belegen, daher wirken diese Tastenkürzel hier nicht. Richten Sie stattdessen diese Befehle in den Tastenkürzel-Einstellungen des Desktops ein:
kestrelworkshop-client --memo   (Memo)
kestrelworkshop-client --snap   (ganzen Desktop aufnehmen)</translation>
    </message>
</context>
<context>
    <name>PresenceMonitor</name>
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
    <name>RestAPI</name>
    <message>
        <source>The certificate of %1 has expired</source>
        <translation>Das Zertifikat von %1 ist abgelaufen</translation>
    </message>
    <message>
        <source>The certificate of %1 is not valid yet</source>
        <translation>Das Zertifikat von %1 ist noch nicht gültig</translation>
    </message>
    <message>
        <source>The certificate of %1 has been revoked</source>
        <translation>Das Zertifikat von %1 wurde widerrufen</translation>
    </message>
    <message>
        <source>The certificate presented is not for %1</source>
        <translation>Das vorgelegte Zertifikat gilt nicht für %1</translation>
    </message>
    <message>
        <source>The certificate of %1 is not trusted</source>
        <translation>Dem Zertifikat von %1 wird nicht vertraut</translation>
    </message>
    <message>
        <source>The certificate of %1 is not valid</source>
        <translation>Das Zertifikat von %1 ist ungültig</translation>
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
        <source>Room View</source>
        <translation>Raumansicht</translation>
    </message>
    <message>
        <source>My Tools</source>
        <translation>Meine Werkzeuge</translation>
    </message>
    <message>
        <source>My Finance</source>
        <translation>Meine Finanzen</translation>
    </message>
    <message>
        <source>About KWS</source>
        <translation>Über KWS</translation>
    </message>
</context>
<context>
    <name>ScreenSnapSaveDialog</name>
    <message>
        <source>ScreenSnap is ready</source>
        <translation>Das Bildschirmfoto ist fertig</translation>
    </message>
    <message>
        <source>Created by:</source>
        <translation>Erstellt von:</translation>
    </message>
    <message>
        <source>Created by</source>
        <translation>Erstellt von</translation>
    </message>
    <message>
        <source>Team</source>
        <translation>Team</translation>
    </message>
    <message>
        <source>Created on:</source>
        <translation>Erstellt am:</translation>
    </message>
    <message>
        <source>Created on</source>
        <translation>Erstellt am</translation>
    </message>
    <message>
        <source>Title:</source>
        <translation>Titel:</translation>
    </message>
    <message>
        <source>Whole desktop</source>
        <translation>Gesamter Desktop</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Titel</translation>
    </message>
    <message>
        <source>Description:</source>
        <translation>Beschreibung:</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>Beschreibung</translation>
    </message>
    <message>
        <source>Premissions:</source>
        <translation>Berechtigungen:</translation>
    </message>
    <message>
        <source>Public</source>
        <translation>Öffentlich</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Passwort</translation>
    </message>
    <message>
        <source>Snap password</source>
        <translation>Passwort des Bildschirmfotos</translation>
    </message>
    <message>
        <source>Set...</source>
        <translation>Festlegen...</translation>
    </message>
    <message>
        <source>Snap preview</source>
        <translation>Vorschau des Bildschirmfotos</translation>
    </message>
    <message>
        <source>Copy to clipboard</source>
        <translation>In die Zwischenablage kopieren</translation>
    </message>
    <message>
        <source>Save to desktop</source>
        <translation>Auf dem Desktop speichern</translation>
    </message>
    <message>
        <source>Save...</source>
        <translation>Speichern...</translation>
    </message>
    <message>
        <source>Preferences</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Draw</source>
        <translation>Zeichnen</translation>
    </message>
    <message>
        <source>Upload</source>
        <translation>Hochladen</translation>
    </message>
    <message>
        <source>Discard</source>
        <translation>Verwerfen</translation>
    </message>
    <message>
        <source>Image has been copied to clipboard</source>
        <translation>Das Bild wurde in die Zwischenablage kopiert</translation>
    </message>
    <message>
        <source>Save screensnap</source>
        <translation>Bildschirmfoto speichern</translation>
    </message>
    <message>
        <source>The picture could not be saved to %1.</source>
        <translation>Das Bild konnte nicht unter %1 gespeichert werden.</translation>
    </message>
    <message>
        <source>Save screensnap to...</source>
        <translation>Bildschirmfoto speichern unter...</translation>
    </message>
    <message>
        <source>Png images(*.png)</source>
        <translation>PNG-Bilder(*.png)</translation>
    </message>
</context>
<context>
    <name>ScreenSnapWidget</name>
    <message>
        <source>Screen snap</source>
        <translation>Bildschirmfoto</translation>
    </message>
    <message>
        <source>pen</source>
        <translation>Stift</translation>
    </message>
    <message>
        <source>line</source>
        <translation>Linie</translation>
    </message>
    <message>
        <source>rectangle</source>
        <translation>Rechteck</translation>
    </message>
    <message>
        <source>ellipse</source>
        <translation>Ellipse</translation>
    </message>
    <message>
        <source>text</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>callout</source>
        <translation>Legende</translation>
    </message>
    <message>
        <source>blur</source>
        <translation>Weichzeichnen</translation>
    </message>
    <message>
        <source>crop</source>
        <translation>Zuschneiden</translation>
    </message>
</context>
<context>
    <name>ScreensnapEditor</name>
    <message>
        <source>Snap drawing area</source>
        <translation>Zeichenfläche des Bildschirmfotos</translation>
    </message>
</context>
<context>
    <name>SnapController</name>
    <message>
        <source>Screen Snap</source>
        <translation>Bildschirmfoto</translation>
    </message>
    <message>
        <source>Can not capture 2 display!</source>
        <translation>Bildschirm 2 kann nicht aufgenommen werden!</translation>
    </message>
    <message>
        <source>Can not capture 3 display!</source>
        <translation>Bildschirm 3 kann nicht aufgenommen werden!</translation>
    </message>
    <message>
        <source>The screen snap could not be uploaded. Please try again.</source>
        <translation>Das Bildschirmfoto konnte nicht hochgeladen werden. Bitte versuchen Sie es erneut.</translation>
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
    <name>TrackingSession</name>
    <message>
        <source>Time tracking has been stopped</source>
        <translation>Die Zeiterfassung wurde beendet</translation>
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
    <name>UniverseDeviceChecker</name>
    <message>
        <source>Kestrel Team Room Critical Warning</source>
        <translation>Kestrel Team Room Critical Warning</translation>
    </message>
    <message>
        <source>KestrelWorkshop - Team Room Critical Warning</source>
        <translation>KestrelWorkshop - Team Room Critical Warning</translation>
    </message>
    <message>
        <source>Due to system restrictions KestrelWorkshop - Team Room is unable to count keyboard events properly.

KestrelWorkshop - Team Room counts keyboard and mouse events only in an X11 session. In order to allow it to count all keyboard events, please sign in to an X11 (Xorg) session of your desktop.</source>
        <translation>Aufgrund von Systemeinschränkungen kann KestrelWorkshop - Team Room Tastaturereignisse nicht richtig zählen.

KestrelWorkshop - Team Room zählt Tastatur- und Mausereignisse nur in einer X11-Sitzung. Damit alle Tastaturereignisse gezählt werden können, melden Sie sich bitte an einer X11-Sitzung (Xorg) Ihres Desktops an.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Due to system restrictions KestrelWorkshop - Team Room is unable to count keyboard events properly.</source>
        <translation>Aufgrund von Systemeinschränkungen kann KestrelWorkshop - Team Room Tastaturereignisse nicht richtig zählen.</translation>
    </message>
    <message>
        <source>KestrelWorkshop - Team Room counts keyboard and mouse events only in an X11 session. In order to allow it to count all keyboard events, please sign in to an X11 (Xorg) session of your desktop.</source>
        <translation>KestrelWorkshop - Team Room zählt Tastatur- und Mausereignisse nur in einer X11-Sitzung. Damit alle Tastaturereignisse gezählt werden können, melden Sie sich bitte an einer X11-Sitzung (Xorg) Ihres Desktops an.</translation>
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
        <translation>Auf diesem Wayland-Desktop zählt KestrelWorkshop - Team Room Tastatur- und Mausereignisse an den Eingabegeräten des Computers, die Ihr Konto möglicherweise nicht lesen darf. Gezählt wird nur die Anzahl der Anschläge, nie welche Tasten.

Um es zu erlauben, fügen Sie Ihr Konto entweder der Gruppe &quot;input&quot; hinzu und melden sich erneut an:
    sudo usermod -aG input $USER
oder installieren Sie die mitgelieferte Eingaberegel:
    sudo install -m 644 -t /etc/udev/rules.d \
        /usr/share/kestrelworkshop-client/70-kestrelworkshop-input.rules
    sudo udevadm control --reload
    sudo udevadm trigger --subsystem-match=input --action=change

In beiden Fällen können dann auch andere Programme, die Sie ausführen, diese Geräte lesen.</translation>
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
<context>
    <name>textTool</name>
    <message>
        <source>Snap text</source>
        <translation>Text des Bildschirmfotos</translation>
    </message>
    <message>
        <source>Text:</source>
        <translation>Text:</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>Font</source>
        <translation>Schrift</translation>
    </message>
    <message>
        <source>Size:</source>
        <translation>Größe:</translation>
    </message>
    <message>
        <source>Font size</source>
        <translation>Schriftgröße</translation>
    </message>
    <message>
        <source>Bold</source>
        <translation>Fett</translation>
    </message>
    <message>
        <source>Italic</source>
        <translation>Kursiv</translation>
    </message>
    <message>
        <source>Underline</source>
        <translation>Unterstrichen</translation>
    </message>
    <message>
        <source>Strikeout</source>
        <translation>Durchgestrichen</translation>
    </message>
    <message>
        <source>Contrast background</source>
        <translation>Kontrasthintergrund</translation>
    </message>
    <message>
        <source>AaBbYyZz</source>
        <translation>AaBbYyZz</translation>
    </message>
    <message>
        <source>Font preview</source>
        <translation>Schriftvorschau</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>updateDialog</name>
    <message>
        <source>Optional update</source>
        <translation>Optionale Aktualisierung</translation>
    </message>
    <message>
        <source>Update offer</source>
        <translation>Angebot einer Aktualisierung</translation>
    </message>
    <message>
        <source>New version of KestrelWorkshop - Team Room is available.

Current version %1 - available version %2</source>
        <translation>Eine neue Version von KestrelWorkshop - Team Room ist verfügbar.

Aktuelle Version %1 - verfügbare Version %2</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>Aktualisierung</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Download progress</source>
        <translation>Fortschritt des Herunterladens</translation>
    </message>
    <message>
        <source>Download last version...
Please wait...</source>
        <translation>Neueste Version wird heruntergeladen...
Bitte warten...</translation>
    </message>
    <message>
        <source>Update error</source>
        <translation>Fehler bei der Aktualisierung</translation>
    </message>
    <message>
        <source>Error on downloading lastest update!</source>
        <translation>Fehler beim Herunterladen der neuesten Aktualisierung!</translation>
    </message>
</context>
</TS>

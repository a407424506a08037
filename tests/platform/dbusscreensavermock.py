'''Screen saver service mock: GetActive answers the "active" parameter; SetActive changes the
answer and emits ActiveChanged, as the desktop's screen saver does.'''

BUS_NAME = 'org.freedesktop.ScreenSaver'
MAIN_OBJ = '/org/freedesktop/ScreenSaver'
MAIN_IFACE = 'org.freedesktop.ScreenSaver'
SYSTEM_BUS = False


def load(mock, parameters):
    mock.active = bool(parameters.get('active', False))
    mock.AddMethods(MAIN_IFACE, [
        ('GetActive', '', 'b', 'ret = self.active'),
        ('SetActive', 'b', '',
         'self.active = args[0]; '
         'self.EmitSignal("org.freedesktop.ScreenSaver", "ActiveChanged", "b", [args[0]])'),
    ])

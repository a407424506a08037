'''Desktop portal mock: the screenshot and global shortcuts calls.

Parameters:
  picture: a PNG file; each screenshot answers with a fresh copy of it in "folder"
  folder: where the copies are written
The test steers the answers through SetScreenshotMode, SetSessionResponse and SetBindResponse,
and presses a
shortcut with Activate.
'''

import os
import shutil
import time

import dbus
from dbusmock import MOCK_IFACE
from gi.repository import GLib

BUS_NAME = 'org.freedesktop.portal.Desktop'
MAIN_OBJ = '/org/freedesktop/portal/desktop'
MAIN_IFACE = 'org.freedesktop.portal.Screenshot'
SHORTCUTS_IFACE = 'org.freedesktop.portal.GlobalShortcuts'
REQUEST_IFACE = 'org.freedesktop.portal.Request'
SYSTEM_BUS = False


def load(mock, parameters):
    mock.picture = str(parameters.get('picture', ''))
    mock.folder = str(parameters.get('folder', '/tmp'))
    mock.screenshot_mode = 'file'
    mock.bind_response = 0
    mock.session_response = 0
    mock.session = ''
    mock.bound = []
    mock.copies = 0
    mock.AddProperties(MAIN_IFACE, {'version': dbus.UInt32(2, variant_level=1)})
    mock.AddProperties(SHORTCUTS_IFACE, {'version': dbus.UInt32(1, variant_level=1)})


def request_path(sender, options):
    return '/org/freedesktop/portal/desktop/request/%s/%s' % (
        sender[1:].replace('.', '_'), options['handle_token'])


def answer_later(mock, path, response, results):
    def answer():
        mock.EmitSignalDetailed(REQUEST_IFACE, 'Response', 'ua{sv}',
                                [dbus.UInt32(response), results], {'path': path})
        return False
    GLib.timeout_add(20, answer)


@dbus.service.method(MAIN_IFACE, in_signature='sa{sv}', out_signature='o',
                     sender_keyword='sender')
def Screenshot(self, parent_window, options, sender=None):
    path = request_path(sender, options)
    mode = self.screenshot_mode
    if mode == 'error':
        raise dbus.exceptions.DBusException('no screenshots here',
                                            name='org.freedesktop.portal.Error.Failed')
    if mode == 'silent':
        return dbus.ObjectPath(path)
    results = {}
    response = 0
    if mode == 'file':
        self.copies += 1
        copy = os.path.join(self.folder, 'Screenshot-%d.png' % self.copies)
        shutil.copyfile(self.picture, copy)
        results['uri'] = dbus.String('file://' + copy, variant_level=1)
    elif mode == 'garbage':
        copy = os.path.join(self.folder, 'garbage.png')
        with open(copy, 'w', encoding='ascii') as f:
            f.write('not a picture')
        results['uri'] = dbus.String('file://' + copy, variant_level=1)
    elif mode == 'link':
        link = os.path.join(self.folder, 'link.png')
        os.symlink(self.picture, link)
        results['uri'] = dbus.String('file://' + link, variant_level=1)
    elif mode == 'remote':
        results['uri'] = dbus.String('https://example.invalid/shot.png', variant_level=1)
    elif mode == 'refused':
        response = 1
    elif mode == 'failed':
        response = 2
    answer_later(self, path, response, dbus.Dictionary(results, signature='sv'))
    return dbus.ObjectPath(path)


@dbus.service.method(SHORTCUTS_IFACE, in_signature='a{sv}', out_signature='o',
                     sender_keyword='sender')
def CreateSession(self, options, sender=None):
    path = request_path(sender, options)
    self.session = '/org/freedesktop/portal/desktop/session/%s/%s' % (
        sender[1:].replace('.', '_'), options['session_handle_token'])
    results = {} if self.session_response else {
        'session_handle': dbus.String(self.session, variant_level=1)}
    answer_later(self, path, self.session_response, dbus.Dictionary(results, signature='sv'))
    return dbus.ObjectPath(path)


@dbus.service.method(SHORTCUTS_IFACE, in_signature='oa(sa{sv})sa{sv}', out_signature='o',
                     sender_keyword='sender')
def BindShortcuts(self, session, shortcuts, parent_window, options, sender=None):
    path = request_path(sender, options)
    if self.bind_response == 0:
        self.bound = [(str(s[0]), str(s[1].get('preferred_trigger', ''))) for s in shortcuts]
    answer_later(self, path, self.bind_response, dbus.Dictionary({}, signature='sv'))
    return dbus.ObjectPath(path)


@dbus.service.method(MOCK_IFACE, in_signature='s', out_signature='')
def SetScreenshotMode(self, mode):
    self.screenshot_mode = str(mode)


@dbus.service.method(MOCK_IFACE, in_signature='u', out_signature='')
def SetBindResponse(self, response):
    self.bind_response = int(response)


@dbus.service.method(MOCK_IFACE, in_signature='u', out_signature='')
def SetSessionResponse(self, response):
    self.session_response = int(response)


@dbus.service.method(MOCK_IFACE, in_signature='', out_signature='a(ss)')
def GetBound(self):
    return dbus.Array(self.bound, signature='(ss)')


@dbus.service.method(MOCK_IFACE, in_signature='ss', out_signature='')
def Activate(self, session, shortcut_id):
    self.EmitSignal(SHORTCUTS_IFACE, 'Activated', 'osta{sv}',
                    [dbus.ObjectPath(session or self.session), shortcut_id,
                     dbus.UInt64(int(time.time() * 1000)), dbus.Dictionary({}, signature='sv')])

#!/usr/bin/python3
# Stand-in for systemd-logind on a private bus, driven by lines on standard input:
#   shutdown 1|0, sleep 1|0   emit PrepareForShutdown / PrepareForSleep
#   lock ID, unlock ID        emit Lock / Unlock on session ID ("c1" is ours, "c2" another user's)
#   hint ID 1|0               set session ID's LockedHint, as a screen locker does (SetLockedHint)
#   status                    print "held N" (delay inhibitors still open)
# Prints "ready" once it owns the name, "taken" and "released" as inhibitors come and go.
import os
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

NAME = 'org.freedesktop.login1'
MANAGER = 'org.freedesktop.login1.Manager'
SESSION = 'org.freedesktop.login1.Session'
PROPERTIES = 'org.freedesktop.DBus.Properties'


def say(text):
    sys.stdout.write(text + '\n')
    sys.stdout.flush()


class Session(dbus.service.Object):
    def __init__(self, bus, sid, uid):
        self.sid = sid
        self.uid = uid
        self.path = '/org/freedesktop/login1/session/' + sid
        self.locked_hint = False
        super().__init__(bus, self.path)

    @dbus.service.method(PROPERTIES, in_signature='ss', out_signature='v')
    def Get(self, interface, prop):
        if interface == SESSION and prop == 'User':
            return dbus.Struct((dbus.UInt32(self.uid), dbus.ObjectPath('/org/freedesktop/login1/user/_%d' % self.uid)),
                               signature='uo', variant_level=1)
        if interface == SESSION and prop == 'Id':
            return dbus.String(self.sid, variant_level=1)
        if interface == SESSION and prop == 'LockedHint':
            return dbus.Boolean(self.locked_hint, variant_level=1)
        raise dbus.exceptions.DBusException('no such property', name='org.freedesktop.DBus.Error.UnknownProperty')

    @dbus.service.method(SESSION, in_signature='b', out_signature='')
    def SetLockedHint(self, locked):
        self.locked_hint = bool(locked)
        self.PropertiesChanged(SESSION, {'LockedHint': dbus.Boolean(self.locked_hint)}, [])

    @dbus.service.signal(PROPERTIES, signature='sa{sv}as')
    def PropertiesChanged(self, interface, changed, invalidated):
        pass

    @dbus.service.signal(SESSION, signature='')
    def Lock(self):
        pass

    @dbus.service.signal(SESSION, signature='')
    def Unlock(self):
        pass


class Manager(dbus.service.Object):
    def __init__(self, bus, sessions):
        super().__init__(bus, '/org/freedesktop/login1')
        self.sessions = sessions
        self.held = {}

    @dbus.service.method(MANAGER, in_signature='s', out_signature='o')
    def GetSession(self, sid):
        if sid not in self.sessions:
            raise dbus.exceptions.DBusException('no session ' + sid, name='org.freedesktop.login1.NoSuchSession')
        return dbus.ObjectPath(self.sessions[sid].path)

    @dbus.service.method(MANAGER, in_signature='u', out_signature='o')
    def GetSessionByPID(self, pid):
        return dbus.ObjectPath(self.sessions['c1'].path)

    @dbus.service.method(MANAGER, in_signature='ssss', out_signature='h')
    def Inhibit(self, what, who, why, mode):
        read_end, write_end = os.pipe()
        fd = dbus.types.UnixFd(write_end)
        os.close(write_end)
        self.held[read_end] = GLib.io_add_watch(read_end, GLib.PRIORITY_DEFAULT, GLib.IO_HUP | GLib.IO_ERR,
                                                self.on_release)
        say('taken %s %s' % (what, mode))
        return fd

    def on_release(self, fd, condition):
        del self.held[fd]
        os.close(fd)
        say('released')
        return False

    @dbus.service.signal(MANAGER, signature='b')
    def PrepareForShutdown(self, start):
        pass

    @dbus.service.signal(MANAGER, signature='b')
    def PrepareForSleep(self, start):
        pass


def main():
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.bus.BusConnection(os.environ['DBUS_SYSTEM_BUS_ADDRESS'])
    uid = os.getuid()
    sessions = {'c1': Session(bus, 'c1', uid), 'c2': Session(bus, 'c2', uid + 1)}
    manager = Manager(bus, sessions)
    bus.request_name(NAME)
    loop = GLib.MainLoop()

    pending = [b'']

    def on_input(fd, condition):
        # Read what is there ourselves: a buffered readline would keep a second line hidden.
        chunk = os.read(fd, 4096)
        if not chunk:
            loop.quit()
            return False
        pending[0] += chunk
        *lines, pending[0] = pending[0].split(b'\n')
        for line in lines:
            run(line.decode().split())
        return True

    def run(words):
        if words[:1] == ['shutdown']:
            manager.PrepareForShutdown(words[1] == '1')
        elif words[:1] == ['sleep']:
            manager.PrepareForSleep(words[1] == '1')
        elif words[:1] == ['lock']:
            sessions[words[1]].Lock()
        elif words[:1] == ['unlock']:
            sessions[words[1]].Unlock()
        elif words[:1] == ['hint']:
            sessions[words[1]].SetLockedHint(words[2] == '1')
        elif words[:1] == ['status']:
            say('held %d' % len(manager.held))

    GLib.io_add_watch(sys.stdin.fileno(), GLib.PRIORITY_DEFAULT, GLib.IO_IN | GLib.IO_HUP, on_input)
    say('ready')
    loop.run()


if __name__ == '__main__':
    main()

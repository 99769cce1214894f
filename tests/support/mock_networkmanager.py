'''A NetworkManager for the dial-up tests, loaded by python-dbusmock as a template file.

python-dbusmock's own NetworkManager template makes the manager and its settings object; this adds what the
tests set through the JSON parameters:

  connections: [{"id": ..., "type": ...}]  saved profiles in this order (Settings.ListConnections, each
               with GetSettings)
  active:      [{"id": ..., "state": 2}]   active connections of those profiles (the manager's
               ActiveConnections, each with Id, Type and State)
  dial:        {"states": [[state, reason], ...], "before_reply": false, "refuse": "<error name>",
                "message": "..."}
               what ActivateConnection does: refuse with that D-Bus error, or make an active connection
               (activating) and emit StateChanged(state, reason) for each pair, after its reply or, with
               before_reply, before it
  link_to:     a port on 127.0.0.1. The mock holds a port of its own, bound but not listening, so that a
               connection to it is refused; once a dial reaches "activated" (2) it listens there and relays
               each connection to link_to, as a link that comes up makes the mail server reachable
  record:      a file that gets "ready <port of the link or 0>" once loaded and "dial <id>" per
               ActivateConnection
'''

import socket
import threading
import uuid

import dbus
import dbusmock
from dbusmock.templates import networkmanager as nm
from gi.repository import GLib

BUS_NAME = nm.BUS_NAME
MAIN_OBJ = nm.MAIN_OBJ
SYSTEM_BUS = True
IS_OBJECT_MANAGER = nm.IS_OBJECT_MANAGER

ACTIVE_ROOT = '/org/freedesktop/NetworkManager/ActiveConnection/'


def pipe(source, target):
    try:
        while True:
            data = source.recv(65536)
            if not data:
                break
            target.sendall(data)
    except OSError:
        pass
    finally:
        try:
            target.shutdown(socket.SHUT_WR)
        except OSError:
            pass


class Link:
    '''A port that refuses connections until the link is up, then relays them to the target port.'''

    def __init__(self, target):
        self.target = target
        self.socket = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.socket.bind(('127.0.0.1', 0))
        self.port = self.socket.getsockname()[1]
        self.up = False

    def bring_up(self):
        if self.up:
            return
        self.up = True
        self.socket.listen(8)
        threading.Thread(target=self.accept, daemon=True).start()

    def accept(self):
        while True:
            client, _ = self.socket.accept()
            server = socket.create_connection(('127.0.0.1', self.target))
            for source, target in ((client, server), (server, client)):
                threading.Thread(target=pipe, args=(source, target), daemon=True).start()


def load(mock, parameters):
    nm.load(mock, parameters)
    manager = dbusmock.get_object(nm.MANAGER_OBJ)
    settings = dbusmock.get_object(nm.SETTINGS_OBJ)
    record_path = parameters.get('record')

    def record(line):
        if record_path:
            with open(record_path, 'a', encoding='utf-8') as out:
                out.write(line + '\n')

    profiles = {}  # path: (id, type)
    for n, connection in enumerate(parameters.get('connections', [])):
        path = f'{nm.SETTINGS_OBJ}/{n}'
        values = {'connection': {'id': connection['id'], 'type': connection['type'],
                                 'uuid': str(uuid.uuid4())}}
        mock.AddObject(path, nm.CSETTINGS_IFACE, {'Unsaved': False},
                       [('GetSettings', '', 'a{sa{sv}}', lambda self, values=values: values)])
        profiles[path] = (connection['id'], connection['type'])
    settings.Set(nm.SETTINGS_IFACE, 'Connections', dbus.Array(list(profiles), signature='o'))

    def path_of(connection_id):
        return next(path for path, (pid, _) in profiles.items() if pid == connection_id)

    def add_active(name, profile_path, state):
        path = ACTIVE_ROOT + name
        pid, ptype = profiles[profile_path]
        mock.AddObject(path, nm.ACTIVE_CONNECTION_IFACE,
                       {'Id': pid, 'Type': ptype, 'State': dbus.UInt32(state), 'Uuid': str(uuid.uuid4()),
                        'Connection': dbus.ObjectPath(profile_path), 'Vpn': False,
                        'Devices': dbus.Array([], signature='o')}, [])
        active = manager.Get(nm.MANAGER_IFACE, 'ActiveConnections')
        active.append(dbus.ObjectPath(path))
        manager.Set(nm.MANAGER_IFACE, 'ActiveConnections', active)
        return path

    for n, connection in enumerate(parameters.get('active', [])):
        add_active(str(n), path_of(connection['id']), connection.get('state', 2))

    link = Link(parameters['link_to']) if parameters.get('link_to') else None
    dial = parameters.get('dial', {})
    dials = []

    def activate(_self, profile_path, _device, _specific):
        record('dial ' + profiles[str(profile_path)][0])
        if dial.get('refuse'):
            raise dbus.exceptions.DBusException(dial.get('message', ''), name=dial['refuse'])
        dials.append(profile_path)
        path = add_active(f'dial{len(dials)}', str(profile_path), 1)
        active = dbusmock.get_object(path)

        def play():
            for state, reason in dial.get('states', []):
                if state == 2 and link:
                    link.bring_up()
                active.Set(nm.ACTIVE_CONNECTION_IFACE, 'State', dbus.UInt32(state))
                active.EmitSignal(nm.ACTIVE_CONNECTION_IFACE, 'StateChanged', 'uu',
                                  [dbus.UInt32(state), dbus.UInt32(reason)])
            return False

        if dial.get('before_reply'):
            play()
        else:
            GLib.idle_add(play)
        return dbus.ObjectPath(path)

    manager.AddMethod(nm.MANAGER_IFACE, 'ActivateConnection', 'ooo', 'o', activate)
    record(f'ready {link.port if link else 0}')

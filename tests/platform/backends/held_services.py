#!/usr/bin/python3
"""Stand-ins for two desktop services that may keep a caller waiting: a Secret Service
(org.freedesktop.secrets, one unlocked default collection) and the settings portal
(org.freedesktop.portal.Desktop, org.freedesktop.portal.Settings).

    held_services.py secrets|portal

Each takes its name on the bus that started it (D-Bus activation) or on the session bus, and
holds every call of the service unanswered until someone calls Release on its control object,
/org/nulva/test/Held (interface org.nulva.test.Held), which always answers:

  Release()               answer the calls held so far, in order, and every later one at once
  Held() -> u             calls waiting for an answer now
  Asked() -> u            calls received in all
  Seed(a{ss}, ay)         secrets: an item with these attributes and secret in the collection
  Find(a{ss}) -> aay      secrets: the secrets of the items whose attributes include these
  Set(s, s, v)            portal: the value of a setting (group, key)
  Announce(s, s, v)       portal: SettingChanged with this value, the stored one left as it is

Nobody calling Release makes a service that never answers, as a keyring or portal can be.
Must run with Debian's python3, which has the dbus and gi modules.
"""

import inspect
import os
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

CONTROL_PATH = '/org/nulva/test/Held'
CONTROL_INTERFACE = 'org.nulva.test.Held'
PROPERTIES = 'org.freedesktop.DBus.Properties'

SECRETS_PATH = '/org/freedesktop/secrets'
SERVICE_INTERFACE = 'org.freedesktop.Secret.Service'
COLLECTION_INTERFACE = 'org.freedesktop.Secret.Collection'
ITEM_INTERFACE = 'org.freedesktop.Secret.Item'
SESSION_INTERFACE = 'org.freedesktop.Secret.Session'
COLLECTION_PATH = SECRETS_PATH + '/collection/login'
NO_PROMPT = dbus.ObjectPath('/')

PORTAL_PATH = '/org/freedesktop/portal/desktop'
SETTINGS_INTERFACE = 'org.freedesktop.portal.Settings'


class Gate:
    """Calls wait here until the gate opens."""

    def __init__(self):
        self.open = False
        self.waiting = []
        self.asked = 0

    def call(self, work, ok, err):
        self.asked += 1
        if self.open:
            self.answer(work, ok, err)
        else:
            self.waiting.append((work, ok, err))

    @staticmethod
    def answer(work, ok, err):
        try:
            result = work()
        except dbus.DBusException as error:
            err(error)
            return
        if result is None:
            ok()
        elif isinstance(result, tuple):
            ok(*result)
        else:
            ok(result)

    def release(self):
        self.open = True
        waiting, self.waiting = self.waiting, []
        for work, ok, err in waiting:
            self.answer(work, ok, err)


GATE = Gate()


def held(interface, in_signature='', out_signature=''):
    """A D-Bus method whose answer waits for the gate."""

    def decorate(function):
        # python-dbus reads the argument names, so the wrapper must spell them out.
        names = list(inspect.signature(function).parameters)[1:]
        listed = ''.join(name + ', ' for name in names)
        scope = {'GATE': GATE, 'function': function}
        exec(f'def {function.__name__}(self, {listed}ok, err):\n'
             f'    GATE.call(lambda: function(self, {listed}), ok, err)\n', scope)
        return dbus.service.method(interface, in_signature=in_signature, out_signature=out_signature,
                                   async_callbacks=('ok', 'err'))(scope[function.__name__])

    return decorate


def error(name, text):
    return dbus.DBusException(text, name=name)


class HeldObject(dbus.service.Object):
    """An object whose properties are read through the gate too."""

    def properties(self, interface):
        return {}

    @held(PROPERTIES, 'ss', 'v')
    def Get(self, interface, name):
        values = self.properties(interface)
        if name not in values:
            raise error('org.freedesktop.DBus.Error.UnknownProperty', f'no property {name}')
        return values[name]

    @held(PROPERTIES, 's', 'a{sv}')
    def GetAll(self, interface):
        return dbus.Dictionary(self.properties(interface), signature='sv')

    @held(PROPERTIES, 'ssv')
    def Set(self, interface, name, value):
        raise error('org.freedesktop.DBus.Error.PropertyReadOnly', f'{name} is read-only')


class Item(HeldObject):
    def __init__(self, bus, store, path, attributes, secret, label=''):
        super().__init__(bus, path)
        self.store = store
        self.path = path
        self.attributes = dict(attributes)
        self.secret = bytes(secret)
        self.label = label

    def properties(self, interface):
        if interface != ITEM_INTERFACE:
            return {}
        return {
            'Locked': dbus.Boolean(False),
            'Attributes': dbus.Dictionary(self.attributes, signature='ss'),
            'Label': dbus.String(self.label),
            'Created': dbus.UInt64(0),
            'Modified': dbus.UInt64(0),
        }

    def encoded(self, session):
        return dbus.Struct((dbus.ObjectPath(session), dbus.ByteArray(b''), dbus.ByteArray(self.secret),
                            dbus.String('application/octet-stream')), signature='oayays')

    @held(ITEM_INTERFACE, 'o', '(oayays)')
    def GetSecret(self, session):
        return self.encoded(session)

    @held(ITEM_INTERFACE, '(oayays)')
    def SetSecret(self, secret):
        self.secret = bytes(secret[2])

    @held(ITEM_INTERFACE, '', 'o')
    def Delete(self):
        self.store.delete(self)
        return NO_PROMPT


class Collection(HeldObject):
    # Also where clients reach it by its alias.
    SUPPORTS_MULTIPLE_OBJECT_PATHS = True

    def __init__(self, bus, store):
        super().__init__(bus, COLLECTION_PATH)
        self.add_to_connection(bus, SECRETS_PATH + '/aliases/default')
        self.store = store

    def properties(self, interface):
        if interface != COLLECTION_INTERFACE:
            return {}
        return {
            'Items': dbus.Array([dbus.ObjectPath(item.path) for item in self.store.items], signature='o'),
            'Label': dbus.String('Login'),
            'Locked': dbus.Boolean(False),
            'Created': dbus.UInt64(0),
            'Modified': dbus.UInt64(0),
        }

    @held(COLLECTION_INTERFACE, 'a{ss}', 'ao')
    def SearchItems(self, attributes):
        return dbus.Array([dbus.ObjectPath(item.path) for item in self.store.matching(attributes)], signature='o')

    @held(COLLECTION_INTERFACE, 'a{sv}(oayays)b', 'oo')
    def CreateItem(self, properties, secret, replace):
        attributes = dict(properties.get(ITEM_INTERFACE + '.Attributes', {}))
        label = str(properties.get(ITEM_INTERFACE + '.Label', ''))
        if replace:
            for item in self.store.matching(attributes):
                if item.attributes == attributes:
                    item.secret = bytes(secret[2])
                    item.label = label
                    return dbus.ObjectPath(item.path), NO_PROMPT
        item = self.store.add(attributes, bytes(secret[2]), label)
        return dbus.ObjectPath(item.path), NO_PROMPT

    @held(COLLECTION_INTERFACE, '', 'o')
    def Delete(self):
        raise error('org.freedesktop.DBus.Error.NotSupported', 'the stand-in keeps its one collection')


class Session(dbus.service.Object):
    @dbus.service.method(SESSION_INTERFACE)
    def Close(self):
        self.remove_from_connection()


class SecretService(HeldObject):
    def __init__(self, bus):
        super().__init__(bus, SECRETS_PATH)
        self.bus = bus
        self.items = []
        self.serial = 0
        self.sessions = 0
        self.collection = Collection(bus, self)

    def properties(self, interface):
        if interface != SERVICE_INTERFACE:
            return {}
        return {'Collections': dbus.Array([dbus.ObjectPath(COLLECTION_PATH)], signature='o')}

    def add(self, attributes, secret, label=''):
        self.serial += 1
        item = Item(self.bus, self, f'{COLLECTION_PATH}/{self.serial}', attributes, secret, label)
        self.items.append(item)
        return item

    def delete(self, item):
        self.items.remove(item)
        item.remove_from_connection()

    def matching(self, attributes):
        return [item for item in self.items
                if all(item.attributes.get(key) == value for key, value in attributes.items())]

    def item_at(self, path):
        for item in self.items:
            if item.path == path:
                return item
        return None

    @held(SERVICE_INTERFACE, 'sv', 'vo')
    def OpenSession(self, algorithm, _input):
        if algorithm != 'plain':
            raise error('org.freedesktop.DBus.Error.NotSupported', f'{algorithm} is not offered')
        self.sessions += 1
        path = f'{SECRETS_PATH}/session/{self.sessions}'
        Session(self.bus, path)
        return dbus.String('', variant_level=1), dbus.ObjectPath(path)

    @held(SERVICE_INTERFACE, 'a{ss}', 'aoao')
    def SearchItems(self, attributes):
        found = dbus.Array([dbus.ObjectPath(item.path) for item in self.matching(attributes)], signature='o')
        return found, dbus.Array([], signature='o')

    @held(SERVICE_INTERFACE, 'ao', 'aoo')
    def Unlock(self, objects):
        return dbus.Array(objects, signature='o'), NO_PROMPT

    @held(SERVICE_INTERFACE, 'ao', 'aoo')
    def Lock(self, _objects):
        return dbus.Array([], signature='o'), NO_PROMPT

    @held(SERVICE_INTERFACE, 'aoo', 'a{o(oayays)}')
    def GetSecrets(self, items, session):
        secrets = {}
        for path in items:
            item = self.item_at(path)
            if item is not None:
                secrets[dbus.ObjectPath(path)] = item.encoded(session)
        return dbus.Dictionary(secrets, signature='o(oayays)')

    @held(SERVICE_INTERFACE, 's', 'o')
    def ReadAlias(self, name):
        return dbus.ObjectPath(COLLECTION_PATH if name in ('default', 'login') else '/')

    @held(SERVICE_INTERFACE, 'so')
    def SetAlias(self, _name, _collection):
        pass

    @held(SERVICE_INTERFACE, 'a{sv}s', 'oo')
    def CreateCollection(self, _properties, _alias):
        return dbus.ObjectPath(COLLECTION_PATH), NO_PROMPT


class Portal(HeldObject):
    def __init__(self, bus):
        super().__init__(bus, PORTAL_PATH)
        self.values = {}

    def properties(self, interface):
        if interface != SETTINGS_INTERFACE:
            return {}
        return {'version': dbus.UInt32(1)}

    def value(self, group, key):
        if (group, key) not in self.values:
            raise error('org.freedesktop.portal.Error.NotFound', f'{group} {key} is not set')
        return self.values[(group, key)]

    @held(SETTINGS_INTERFACE, 'ss', 'v')
    def Read(self, group, key):
        # As the portal answers Read: the value's variant inside another.
        value = self.value(group, key)
        return type(value)(value, variant_level=2)

    @held(SETTINGS_INTERFACE, 'ss', 'v')
    def ReadOne(self, group, key):
        return self.value(group, key)

    @held(SETTINGS_INTERFACE, 'as', 'a{sa{sv}}')
    def ReadAll(self, groups):
        out = {}
        for (group, key), value in self.values.items():
            if not groups or group in groups:
                out.setdefault(group, dbus.Dictionary({}, signature='sv'))[key] = value
        return dbus.Dictionary(out, signature='sa{sv}')

    @dbus.service.signal(SETTINGS_INTERFACE, signature='ssv')
    def SettingChanged(self, group, key, value):
        pass


class Control(dbus.service.Object):
    def __init__(self, bus, service):
        super().__init__(bus, CONTROL_PATH)
        self.service = service

    @dbus.service.method(CONTROL_INTERFACE)
    def Release(self):
        # After this answer: the caller learns of its release before the held answers come.
        GLib.idle_add(lambda: GATE.release() and False)

    @dbus.service.method(CONTROL_INTERFACE, out_signature='u')
    def Held(self):
        return dbus.UInt32(len(GATE.waiting))

    @dbus.service.method(CONTROL_INTERFACE, out_signature='u')
    def Asked(self):
        return dbus.UInt32(GATE.asked)

    @dbus.service.method(CONTROL_INTERFACE, in_signature='a{ss}ay')
    def Seed(self, attributes, secret):
        if not isinstance(self.service, SecretService):
            raise error('org.freedesktop.DBus.Error.NotSupported', 'not a secret service')
        self.service.add(dict(attributes), bytes(secret), 'seeded')

    @dbus.service.method(CONTROL_INTERFACE, in_signature='a{ss}', out_signature='aay')
    def Find(self, attributes):
        if not isinstance(self.service, SecretService):
            raise error('org.freedesktop.DBus.Error.NotSupported', 'not a secret service')
        return dbus.Array([dbus.ByteArray(item.secret) for item in self.service.matching(attributes)],
                          signature='ay')

    @dbus.service.method(CONTROL_INTERFACE, in_signature='ssv')
    def Set(self, group, key, value):
        if not isinstance(self.service, Portal):
            raise error('org.freedesktop.DBus.Error.NotSupported', 'not a portal')
        self.service.values[(group, key)] = value

    @dbus.service.method(CONTROL_INTERFACE, in_signature='ssv')
    def Announce(self, group, key, value):
        if not isinstance(self.service, Portal):
            raise error('org.freedesktop.DBus.Error.NotSupported', 'not a portal')
        self.service.SettingChanged(group, key, value)


def main():
    names = {'secrets': 'org.freedesktop.secrets', 'portal': 'org.freedesktop.portal.Desktop'}
    if len(sys.argv) != 2 or sys.argv[1] not in names:
        print(__doc__, file=sys.stderr)
        return 2
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    address = os.environ.get('DBUS_STARTER_ADDRESS') or os.environ['DBUS_SESSION_BUS_ADDRESS']
    bus = dbus.bus.BusConnection(address)
    service = SecretService(bus) if sys.argv[1] == 'secrets' else Portal(bus)
    Control(bus, service)
    name = dbus.service.BusName(names[sys.argv[1]], bus, do_not_queue=True)
    loop = GLib.MainLoop()
    bus.call_on_disconnection(lambda _connection: loop.quit())
    loop.run()
    del name
    return 0


if __name__ == '__main__':
    sys.exit(main())

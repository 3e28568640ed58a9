'''A stand-in for the system's disk service (UDisks2) for tests, as a python-dbusmock template.

Parameters (JSON): {"devices": {"/dev/NAME": {"file": "/path/to/open", "answer": "grant"}}}.
Manager.ResolveDevice finds a device named there by its "path"; its Block.OpenDevice opens the
file and hands out the descriptor, as the real service does once polkit agrees. The answer says
how the service behaves: "grant" opens the file read-only, "dismiss" refuses as when the user
closes the password dialog, "fail" fails as when the device cannot be opened, and "write" hands
out a descriptor open for reading and writing (which a careful client must refuse).
'''

import dbus

SYSTEM_BUS = True
BUS_NAME = 'org.freedesktop.UDisks2'
MAIN_OBJ = '/org/freedesktop/UDisks2/Manager'
MAIN_IFACE = 'org.freedesktop.UDisks2.Manager'
BLOCK_IFACE = 'org.freedesktop.UDisks2.Block'

# Runs inside the mock object, where os and dbus are at hand; args are (mode, options).
OPEN_DEVICE = '''
answer = %(answer)r
if answer == 'dismiss':
    raise dbus.exceptions.DBusException(
        'Not authorized to perform operation',
        name='org.freedesktop.UDisks2.Error.NotAuthorizedDismissed')
if answer == 'fail':
    raise dbus.exceptions.DBusException(
        'Error opening device %(file)s: No medium found',
        name='org.freedesktop.UDisks2.Error.Failed')
if args[0] != 'r' and answer != 'write':
    raise dbus.exceptions.DBusException(
        'Mode %%s not supported here' %% args[0], name='org.freedesktop.UDisks2.Error.Failed')
fd = os.open(%(file)r, os.O_RDWR if answer == 'write' else os.O_RDONLY)
ret = dbus.types.UnixFd(fd)
os.close(fd)
'''


def load(mock, parameters):
    objects = {}
    for index, (device, spec) in enumerate(sorted(parameters.get('devices', {}).items())):
        path = '/org/freedesktop/UDisks2/block_devices/test%d' % index
        objects[device] = path
        mock.AddObject(path, BLOCK_IFACE,
                       {'Device': dbus.ByteArray(device.encode() + b'\0')},
                       [('OpenDevice', 'sa{sv}', 'h',
                         OPEN_DEVICE % {'answer': spec.get('answer', 'grant'),
                                        'file': spec['file']})])
    mock.AddMethods(MAIN_IFACE, [
        ('ResolveDevice', 'a{sv}a{sv}', 'ao',
         'ret = [dbus.ObjectPath(p) for p in [%r.get(str(args[0].get("path", "")))] if p]'
         % objects),
    ])

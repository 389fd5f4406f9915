#!/usr/bin/python3
"""Runs a test against real services started for it in a private temporary folder.

    backend_env.py MODE -- COMMAND [ARGS...]

MODE is one of
  none           nothing at all: no display, no buses, no sound server
  session        a private session bus that starts the machine's services on demand
  bare           a private session bus whose configuration lists no service folders: nothing of
                 the machine's (portal, keyring, notification daemon) can be started on demand
  keyring        a private session bus with gnome-keyring's secrets component, login keyring unlocked
  pulseaudio     a PulseAudio server without sinks (PULSE_SERVER points at it)
  xvfb           an Xvfb display (DISPLAY), 1280 x 1024
  desktop        an Xvfb display and a private session bus; Qt on xcb
  monitors       one Xvfb screen of 3840 x 1080 split by RandR into two 1920 x 1080 monitors, "left"
                 (primary, x 0) and "right" (x 1920), xcompmgr compositing, a private session bus;
                 Qt on xcb
  dunst          an Xvfb display and a private session bus with Debian's dunst on it; Qt offscreen
  realdesktop    a session built from real components, for the whole program as a user runs it:
                 the two monitors of "monitors" with xcompmgr; a private system bus (no services)
                 and a session bus that can start only what lies in the launcher's service folder
                 (NULVA_TEST_SERVICE_DIR, where a test may add .service files; the bus reads them
                 as they appear) and in the folders the caller lists in NULVA_TEST_SERVICE_DIRS
                 (colon-separated), never the machine's; PulseAudio with a null sink as the default
                 sink (its monitor source in NULVA_TEST_SINK_MONITOR, for parec); xfconfd and
                 xfce4-panel on the left monitor's top edge, its status tray hosting
                 StatusNotifierItems and XEmbed icons; dunst as the notification server, as in
                 "dunst"; Qt on xcb
  panel          xfconfd and xfce4-panel with its status tray, as in "realdesktop"; after a mode
                 with a display and a session bus ("desktop+panel")
  dbusmock       a private "system" and session bus with python-dbusmock's logind template
                 (session "c1", XDG_SESSION_ID), a screen saver and GNOME's idle monitor
  notifications  all of dbusmock, and python-dbusmock's notification_daemon template on the session
                 bus, its capabilities the words of NULVA_NOTIFY_CAPS (default "body actions"; the
                 test sees the value used)
  held           an Xvfb display and a private session bus that can start only what the words of
                 NULVA_HELD name (default "secrets portal"): "secrets" and "portal" make the
                 stand-in Secret Service and settings portal of held_services.py activatable, each
                 holding its calls until released; "keyring" starts gnome-keyring as in keyring
                 mode. Qt on xcb

A mode with an Xvfb display names its server's pid in NULVA_TEST_XVFB_PID, for a test that takes
the display away from under a program.

A mode with dunst gives it a dmenu script for `dunstctl context`: the script writes the lines dunst
offers (one per action, "#Title (summary) [id,ACTION]") to the file NULVA_TEST_DMENU_OFFERED names
(it appears whole, a moment after dunstctl returns) and picks the first that holds the text of the
file NULVA_TEST_DMENU_CHOICE names (the test writes it first; without it nothing is picked).
`dunstctl action` sends a notification's default action.

Modes combine with "+", each one's services started in the order named: "desktop+pulseaudio" is a
desktop with a sound server, as most are.

In every mode the caller's buses, display and sound server are hidden, and HOME and the XDG folders
point into the private folder. Xvfb picks its display number itself (-displayfd) and the buses listen
on sockets in the private folder, so parallel tests never race for either. Every service started here
ends with the launcher, also when the launcher is killed. The exit status is the command's.

Must run with Debian's python3, which has the dbus and dbusmock modules.
"""

import ctypes
import glob
import json
import os
import select
import signal
import subprocess
import sys
import tempfile
import time

STARTUP_LIMIT = 20.0  # seconds a service may take to come up
STOP_LIMIT = 10.0  # seconds a process may take to end after SIGTERM

SINK = 'nulva_test_sink'

# One panel on the primary monitor's top edge holding only the status tray (the "systray"
# plugin of xfce4-panel 4.18 hosts StatusNotifierItems and XEmbed icons alike).
PANEL_CHANNEL = '''<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=6;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="28"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="systray"/>
  </property>
</channel>
'''

MONITOR_SIZE = (1920, 1080)
# Physical sizes for 96 dpi, so that Qt scales neither monitor.
MONITOR_MILLIMETRES = (508, 286)

_libc = ctypes.CDLL(None, use_errno=True)


class StartupError(Exception):
    pass


class Interrupted(Exception):
    def __init__(self, number):
        super().__init__(number)
        self.number = number


def _on_signal(number, _frame):
    raise Interrupted(number)


def _dies_with(parent):
    # Run in the child between fork and exec: SIGTERM when the launcher goes, even by SIGKILL.
    def arrange():
        _libc.prctl(1, signal.SIGTERM)  # PR_SET_PDEATHSIG
        if os.getppid() != parent:
            os.kill(os.getpid(), signal.SIGTERM)
    return arrange


def _stop(process):
    if process.poll() is None:
        process.terminate()
    try:
        process.wait(timeout=STOP_LIMIT)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


class Environment:
    """The private folder, the environment the test will see, and the services started so far."""

    def __init__(self, folder):
        self.folder = folder
        self.processes = []  # (name, Popen), in the order started
        env = dict(os.environ)
        for name in ('DISPLAY', 'WAYLAND_DISPLAY', 'XAUTHORITY', 'XDG_SESSION_ID', 'XDG_SESSION_TYPE',
                     'XDG_SESSION_DESKTOP', 'XDG_CURRENT_DESKTOP', 'DBUS_STARTER_ADDRESS', 'DBUS_STARTER_BUS_TYPE',
                     'GNOME_KEYRING_CONTROL'):
            env.pop(name, None)
        env.update({
            'DBUS_SYSTEM_BUS_ADDRESS': 'unix:path=' + self.path('no_system_bus'),
            'DBUS_SESSION_BUS_ADDRESS': 'unix:path=' + self.path('no_session_bus'),
            'PULSE_SERVER': 'unix:' + self.path('no_pulseaudio'),
        })
        for name, sub in (('HOME', 'home'), ('XDG_CONFIG_HOME', 'config'), ('XDG_DATA_HOME', 'data'),
                          ('XDG_CACHE_HOME', 'cache'), ('XDG_STATE_HOME', 'state'), ('XDG_RUNTIME_DIR', 'run')):
            os.mkdir(self.path(sub), 0o700)
            env[name] = self.path(sub)
        self.env = env

    def path(self, *names):
        return os.path.join(self.folder, *names)

    def log_of(self, name):
        try:
            with open(self.path('logs', name + '.log'), errors='replace') as log:
                return log.read()[-4000:]
        except OSError:
            return ''

    def start(self, name, arguments, pass_fds=(), stdin=subprocess.DEVNULL, extra_env=None):
        os.makedirs(self.path('logs'), exist_ok=True)
        env = dict(self.env, **(extra_env or {}))
        with open(self.path('logs', name + '.log'), 'wb') as log:
            process = subprocess.Popen(arguments, env=env, stdin=stdin, stdout=log, stderr=subprocess.STDOUT,
                                       pass_fds=pass_fds, preexec_fn=_dies_with(os.getpid()))
        self.processes.append((name, process))
        return process

    def fail(self, name, why):
        log = self.log_of(name)
        raise StartupError(f'{name} {why}' + (f'; its output:\n{log}' if log else ''))

    def read_line(self, name, process, fd):
        """The first line a service writes to fd, when it says it is ready."""
        deadline = time.monotonic() + STARTUP_LIMIT
        data = b''
        with os.fdopen(fd, 'rb', buffering=0) as pipe:
            while not data.endswith(b'\n'):
                remaining = deadline - time.monotonic()
                if remaining <= 0:
                    self.fail(name, 'did not come up')
                if select.select([pipe], [], [], remaining)[0]:
                    chunk = pipe.read(256)
                    if not chunk:
                        self.fail(name, f'ended (status {process.wait()}) before it came up')
                    data += chunk
        return data.decode().strip()

    def wait_for(self, name, process, predicate):
        deadline = time.monotonic() + STARTUP_LIMIT
        while not predicate():
            if process is not None and process.poll() is not None:
                self.fail(name, f'ended (status {process.returncode}) before it came up')
            if time.monotonic() > deadline:
                self.fail(name, 'did not come up')
            time.sleep(0.05)

    def stop_all(self):
        for _name, process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
        for _name, process in reversed(self.processes):
            _stop(process)
        self.processes = []

    # Services, each written once; modes combine them below.

    def display(self, width=1280, height=1024):
        read_end, write_end = os.pipe()
        xvfb = self.start('xvfb', ['Xvfb', '-displayfd', str(write_end), '-screen', '0', f'{width}x{height}x24',
                                   '-nolisten', 'tcp', '-noreset'], pass_fds=(write_end,))
        os.close(write_end)
        self.env['DISPLAY'] = ':' + self.read_line('xvfb', xvfb, read_end)
        # For a test that takes the display away from under a program.
        self.env['NULVA_TEST_XVFB_PID'] = str(xvfb.pid)

    def bus(self, name='session_bus', bare=False, kind='session', service_dirs=()):
        """A dbus-daemon listening in the private folder; returns its address. A bare one can start
        only what lies in service_dirs."""
        address = 'unix:path=' + self.path(name)
        arguments = ['dbus-daemon', '--nofork', '--nopidfile']
        if bare:
            config = self.path(name + '.conf')
            services = ''.join(f'\n  <servicedir>{folder}</servicedir>' for folder in service_dirs)
            with open(config, 'w') as file:
                file.write(f'''<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>{kind}</type>
  <listen>{address}</listen>{services}
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
''')
            arguments.append('--config-file=' + config)
        else:
            arguments += ['--session', '--address=' + address]
        read_end, write_end = os.pipe()
        daemon = self.start(name, arguments + [f'--print-address={write_end}'], pass_fds=(write_end,))
        os.close(write_end)
        return self.read_line(name, daemon, read_end)

    def session_bus(self, bare=False, service_dirs=()):
        self.env['DBUS_SESSION_BUS_ADDRESS'] = self.bus('session_bus', bare, service_dirs=service_dirs)

    def held(self):
        words = self.env.get('NULVA_HELD', 'secrets portal').split()
        self.env['NULVA_HELD'] = ' '.join(words)
        folder = self.path('services')
        os.mkdir(folder)
        stand_in = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'held_services.py')
        for word, name in (('secrets', 'org.freedesktop.secrets'), ('portal', 'org.freedesktop.portal.Desktop')):
            if word in words:
                with open(os.path.join(folder, name + '.service'), 'w') as file:
                    file.write(f'[D-BUS Service]\nName={name}\nExec={sys.executable} {stand_in} {word}\n')
        self.session_bus(bare=True, service_dirs=[folder])
        if 'keyring' in words:
            self.keyring()

    def system_bus(self):
        """A system bus of the launcher's own, with no services on it."""
        self.env['DBUS_SYSTEM_BUS_ADDRESS'] = self.bus('system_bus', bare=True, kind='system')

    def own_session_bus(self):
        """A session bus that can start what lies in the launcher's service folder and in the
        caller's NULVA_TEST_SERVICE_DIRS, and nothing of the machine's."""
        folder = self.path('dbus-services')
        os.mkdir(folder)
        self.env['NULVA_TEST_SERVICE_DIR'] = folder
        listed = [entry for entry in self.env.get('NULVA_TEST_SERVICE_DIRS', '').split(':') if entry]
        for entry in listed:
            if not os.path.isdir(entry):
                raise StartupError(f'NULVA_TEST_SERVICE_DIRS names no folder: {entry}')
        self.env['DBUS_SESSION_BUS_ADDRESS'] = self.bus('session_bus', bare=True,
                                                        service_dirs=[folder] + [os.path.abspath(e) for e in listed])

    def wait_for_name(self, name, process, bus_name, system=False):
        import dbus.bus  # Debian's python3-dbus

        address = self.env['DBUS_SYSTEM_BUS_ADDRESS' if system else 'DBUS_SESSION_BUS_ADDRESS']
        connection = dbus.bus.BusConnection(address)
        try:
            self.wait_for(name, process, lambda: connection.name_has_owner(bus_name))
        finally:
            connection.close()

    def qt(self, platform):
        self.env['QT_QPA_PLATFORM'] = platform

    def keyring(self):
        keyring = self.start('gnome-keyring', ['gnome-keyring-daemon', '--foreground', '--unlock',
                                               '--components=secrets'], stdin=subprocess.PIPE)
        keyring.stdin.write(b'pw')
        keyring.stdin.close()
        self.wait_for_name('gnome-keyring', keyring, 'org.freedesktop.secrets')

    def pulseaudio(self):
        server = self.start('pulseaudio', [
            'pulseaudio', '-n', '--daemonize=no', '--exit-idle-time=-1', '--use-pid-file=no', '--disable-shm=yes',
            '--disallow-module-loading=no', '-L', 'module-native-protocol-unix', '--log-target=stderr'])
        self.env['PULSE_SERVER'] = 'unix:' + self.path('run', 'pulse', 'native')
        self.wait_for('pulseaudio', server, lambda: subprocess.run(
            ['pactl', 'info'], env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0)

    def null_sink(self):
        """A null sink as the default sink; its monitor records what is played, sample for sample in
        the format MonitorRecording reads."""
        self.run_tool('pactl', ['pactl', 'load-module', 'module-null-sink', f'sink_name={SINK}', 'format=float32le',
                                'rate=44100', 'channels=2'])
        self.run_tool('pactl', ['pactl', 'set-default-sink', SINK])
        self.env['NULVA_TEST_SINK_MONITOR'] = SINK + '.monitor'

    def panel(self):
        """xfce4-panel with its status tray, as the tray host of an Xfce session: xfconfd first and
        no window-manager check, or it takes seconds to come up."""
        channels = self.path('config', 'xfce4', 'xfconf', 'xfce-perchannel-xml')
        os.makedirs(channels)
        with open(os.path.join(channels, 'xfce4-panel.xml'), 'w') as file:
            file.write(PANEL_CHANNEL)
        found = glob.glob('/usr/lib/*/xfce4/xfconf/xfconfd')
        if not found:
            raise StartupError('xfconfd is needed (Debian package xfconf)')
        quiet = {'NO_AT_BRIDGE': '1'}
        xfconfd = self.start('xfconfd', [found[0]], extra_env=quiet)
        self.wait_for_name('xfconfd', xfconfd, 'org.xfce.Xfconf')
        panel = self.start('xfce4-panel', ['xfce4-panel', '--disable-wm-check'], extra_env=quiet)
        self.wait_for_name('xfce4-panel', panel, 'org.kde.StatusNotifierWatcher')
        # Qt chooses between StatusNotifierItem and XEmbed by this property, once.
        self.wait_for_property('xfce4-panel', panel, 'org.kde.StatusNotifierWatcher', '/StatusNotifierWatcher',
                               'org.kde.StatusNotifierWatcher', 'IsStatusNotifierHostRegistered')

    def wait_for_property(self, name, process, bus_name, path, interface, property_name):
        import dbus.bus  # Debian's python3-dbus

        connection = dbus.bus.BusConnection(self.env['DBUS_SESSION_BUS_ADDRESS'])

        def holds():
            try:
                return bool(connection.get_object(bus_name, path, introspect=False).Get(
                    interface, property_name, dbus_interface='org.freedesktop.DBus.Properties'))
            except dbus.exceptions.DBusException:
                return False
        try:
            self.wait_for(name, process, holds)
        finally:
            connection.close()

    def two_monitors(self):
        width, height = MONITOR_SIZE
        self.display(2 * width, height)
        mm_width, mm_height = MONITOR_MILLIMETRES
        # The first claims Xvfb's one output ("screen"), whose own whole-screen monitor then goes.
        for name, x, output in (('*left', 0, 'screen'), ('right', width, 'none')):
            geometry = f'{width}/{mm_width}x{height}/{mm_height}+{x}+0'
            self.run_tool('xrandr', ['xrandr', '--setmonitor', name, geometry, output])
        listed = self.run_tool('xrandr', ['xrandr', '--listmonitors'])
        if not listed.startswith('Monitors: 2\n'):
            raise StartupError('xrandr did not make two monitors:\n' + listed)

    def run_tool(self, name, arguments):
        result = subprocess.run(arguments, env=self.env, stdin=subprocess.DEVNULL, capture_output=True,
                                text=True, timeout=STARTUP_LIMIT)
        if result.returncode != 0:
            raise StartupError(f'{" ".join(arguments)} failed ({result.returncode}):\n{result.stderr}')
        return result.stdout

    def compositor(self):
        compositor = self.start('xcompmgr', ['xcompmgr'])
        x11 = ctypes.CDLL('libX11.so.6')
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XInternAtom.restype = ctypes.c_ulong
        x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x11.XGetSelectionOwner.restype = ctypes.c_ulong
        x11.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        connection = x11.XOpenDisplay(self.env['DISPLAY'].encode())
        if not connection:
            raise StartupError('cannot open display ' + self.env['DISPLAY'])
        try:
            # A compositing manager owns this selection while it runs.
            selection = x11.XInternAtom(connection, b'_NET_WM_CM_S0', 0)
            self.wait_for('xcompmgr', compositor, lambda: x11.XGetSelectionOwner(connection, selection) != 0)
        finally:
            x11.XCloseDisplay(connection)

    def dunst(self):
        os.makedirs(self.path('config', 'dunst'), exist_ok=True)
        offered, choice = self.path('dmenu-offered'), self.path('dmenu-choice')
        self.env['NULVA_TEST_DMENU_OFFERED'] = offered
        self.env['NULVA_TEST_DMENU_CHOICE'] = choice
        dmenu = self.path('dmenu.sh')
        with open(dmenu, 'w') as file:
            # The offers appear whole: dunstctl returns before dunst runs the script.
            file.write(f'''#!/bin/sh
cat > '{offered}.part'
mv '{offered}.part' '{offered}'
[ -s '{choice}' ] && grep -F -m 1 -e "$(cat '{choice}')" '{offered}'
exit 0
''')
        os.chmod(dmenu, 0o755)
        # dunst's defaults, without a user configuration of the machine's.
        config = self.path('config', 'dunst', 'dunstrc')
        with open(config, 'w') as file:
            file.write(f'[global]\n    dmenu = {dmenu}\n')
        server = self.start('dunst', ['dunst', '-config', config])
        self.wait_for_name('dunst', server, 'org.freedesktop.Notifications')

    def mock(self, name, arguments, bus_name, system=False):
        process = self.start(name, [sys.executable, '-m', 'dbusmock'] + arguments)
        self.wait_for_name(name, process, bus_name, system)

    def dbusmock(self):
        import dbus.bus  # Debian's python3-dbus

        self.env['DBUS_SYSTEM_BUS_ADDRESS'] = self.bus('system_bus')
        self.session_bus()
        self.mock('logind', ['--system', '--template', 'logind'], 'org.freedesktop.login1', system=True)
        self.mock('screensaver', ['org.freedesktop.ScreenSaver', '/org/freedesktop/ScreenSaver',
                                  'org.freedesktop.ScreenSaver'], 'org.freedesktop.ScreenSaver')
        self.mock('idle-monitor', ['org.gnome.Mutter.IdleMonitor', '/org/gnome/Mutter/IdleMonitor/Core',
                                   'org.gnome.Mutter.IdleMonitor'], 'org.gnome.Mutter.IdleMonitor')

        mock = 'org.freedesktop.DBus.Mock'
        system = dbus.bus.BusConnection(self.env['DBUS_SYSTEM_BUS_ADDRESS'])
        session = dbus.bus.BusConnection(self.env['DBUS_SESSION_BUS_ADDRESS'])
        try:
            logind = system.get_object('org.freedesktop.login1', '/org/freedesktop/login1')
            logind.AddSession('c1', 'seat0', dbus.UInt32(1000), 'tester', True, dbus_interface=mock)
            self.env['XDG_SESSION_ID'] = 'c1'

            saver = session.get_object('org.freedesktop.ScreenSaver', '/org/freedesktop/ScreenSaver')
            saver.AddMethods('', [
                ('GetActive', '', 'b', 'ret = getattr(self, "nulva_active", False)'),
                ('SetActive', 'b', '',
                 'self.nulva_active = args[0]; self.EmitSignal("", "ActiveChanged", "b", [args[0]])'),
            ], dbus_interface=mock)

            idle = session.get_object('org.gnome.Mutter.IdleMonitor', '/org/gnome/Mutter/IdleMonitor/Core')
            idle.AddMethods('', [
                ('GetIdletime', '', 't',
                 'if getattr(self, "nulva_gone", False):\n'
                 '    raise dbus.exceptions.DBusException("gone", name="org.freedesktop.DBus.Error.UnknownMethod")\n'
                 'ret = getattr(self, "nulva_idle", 0)'),
                ('SetIdletime', 't', '', 'self.nulva_idle = args[0]'),
                # The monitor as a compositor without it answers.
                ('SetPresent', 'b', '', 'self.nulva_gone = not args[0]'),
            ], dbus_interface=mock)
        finally:
            system.close()
            session.close()

    def notification_daemon(self):
        capabilities = self.env.get('NULVA_NOTIFY_CAPS', 'body actions')
        self.env['NULVA_NOTIFY_CAPS'] = capabilities
        self.mock('notification-daemon', ['--template', 'notification_daemon',
                                          '--parameters', json.dumps({'capabilities': capabilities})],
                  'org.freedesktop.Notifications')


# What each mode starts, in order: a display before the bus, so that what the bus starts on
# demand finds the display.
MODES = {
    'none': [],
    'session': [Environment.session_bus],
    'bare': [lambda e: e.session_bus(bare=True)],
    'keyring': [Environment.session_bus, Environment.keyring],
    'pulseaudio': [Environment.pulseaudio],
    'xvfb': [Environment.display],
    'desktop': [Environment.display, Environment.session_bus, lambda e: e.qt('xcb')],
    'monitors': [Environment.two_monitors, Environment.compositor, Environment.session_bus, lambda e: e.qt('xcb')],
    'dunst': [Environment.display, Environment.session_bus, Environment.dunst, lambda e: e.qt('offscreen')],
    'realdesktop': [Environment.two_monitors, Environment.compositor, Environment.system_bus,
                    Environment.own_session_bus, Environment.pulseaudio, Environment.null_sink, Environment.panel,
                    Environment.dunst, lambda e: e.qt('xcb')],
    'panel': [Environment.panel],
    'dbusmock': [Environment.dbusmock],
    'notifications': [Environment.dbusmock, Environment.notification_daemon],
    'held': [Environment.display, Environment.held, lambda e: e.qt('xcb')],
}


def run(command, env):
    child = subprocess.Popen(command, env=env, preexec_fn=_dies_with(os.getpid()))
    try:
        status = child.wait()
    except Interrupted:
        _stop(child)
        raise
    return 128 - status if status < 0 else status


def main():
    modes = sys.argv[1].split('+') if len(sys.argv) > 1 else []
    if len(sys.argv) < 4 or sys.argv[2] != '--' or not modes or any(m not in MODES for m in modes):
        print(__doc__, file=sys.stderr)
        return 2
    mode, command = sys.argv[1], sys.argv[3:]
    for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(number, _on_signal)
    try:
        with tempfile.TemporaryDirectory(prefix=f'nulva-{"-".join(modes)}-') as folder:
            environment = Environment(folder)
            try:
                for step in (step for m in modes for step in MODES[m]):
                    step(environment)
                return run(command, environment.env)
            except StartupError as error:
                print(f'backend_env {mode}: {error}', file=sys.stderr)
                return 1
            finally:
                for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
                    signal.signal(number, signal.SIG_IGN)
                environment.stop_all()
    except Interrupted as interruption:
        return 128 + interruption.number


if __name__ == '__main__':
    sys.exit(main())

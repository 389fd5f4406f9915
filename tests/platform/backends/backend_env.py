#!/usr/bin/python3
"""Runs a backend test against real services started for it in a private temporary folder.

    backend_env.py MODE -- TEST [ARGS...]

MODE is one of
  pulseaudio  a PulseAudio server without sinks (PULSE_SERVER points at it)
  xvfb        an Xvfb display (DISPLAY)
  dbusmock    a private "system" and session bus with python-dbusmock's logind template
              (session "c1", XDG_SESSION_ID), a screen saver and GNOME's idle monitor
  none        nothing at all: no display, no buses, no sound server

In every mode the buses, display and sound server of the calling environment are hidden.
Must run with Debian's python3, which has the dbus and dbusmock modules.
"""

import os
import subprocess
import sys
import tempfile
import time

STARTUP_LIMIT = 20.0  # seconds a service may take to come up


def wait_for(predicate, what):
    deadline = time.monotonic() + STARTUP_LIMIT
    while time.monotonic() < deadline:
        if predicate():
            return
        time.sleep(0.05)
    raise RuntimeError(f'{what} did not come up')


def start_pulseaudio(env, folder, processes):
    log = open(os.path.join(folder, 'pulseaudio.log'), 'w')
    processes.append(subprocess.Popen(
        ['pulseaudio', '-n', '--daemonize=no', '--exit-idle-time=-1', '--use-pid-file=no',
         '--disable-shm=yes', '--disallow-module-loading=no', '-L', 'module-native-protocol-unix',
         '--log-target=stderr'],
        env=env, stdout=log, stderr=subprocess.STDOUT))
    env['PULSE_SERVER'] = 'unix:' + os.path.join(env['XDG_RUNTIME_DIR'], 'pulse', 'native')
    wait_for(lambda: subprocess.run(['pactl', 'info'], env=env, stdout=subprocess.DEVNULL,
                                    stderr=subprocess.DEVNULL).returncode == 0, 'pulseaudio')


def start_xvfb(env, processes):
    read_end, write_end = os.pipe()
    processes.append(subprocess.Popen(
        ['Xvfb', '-displayfd', str(write_end), '-screen', '0', '1280x1024x24', '-nolisten', 'tcp', '-noreset'],
        env=env, pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
    os.close(write_end)
    number = b''
    with os.fdopen(read_end, 'rb') as pipe:
        while not number.endswith(b'\n'):
            chunk = pipe.read(1)
            if not chunk:
                raise RuntimeError('Xvfb did not come up')
            number += chunk
    env['DISPLAY'] = ':' + number.decode().strip()


def start_bus(env, folder, name, processes):
    address = 'unix:path=' + os.path.join(folder, name)
    processes.append(subprocess.Popen(
        ['dbus-daemon', '--session', '--nofork', '--nopidfile', '--address=' + address],
        env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
    wait_for(lambda: os.path.exists(os.path.join(folder, name)), name)
    return address


def start_dbusmock(env, folder, processes):
    import dbus.bus  # Debian's python3-dbus

    env['DBUS_SYSTEM_BUS_ADDRESS'] = start_bus(env, folder, 'system_bus', processes)
    env['DBUS_SESSION_BUS_ADDRESS'] = start_bus(env, folder, 'session_bus', processes)
    mocks = [
        (['--system', '--template', 'logind'], 'org.freedesktop.login1', True),
        (['org.freedesktop.ScreenSaver', '/org/freedesktop/ScreenSaver', 'org.freedesktop.ScreenSaver'],
         'org.freedesktop.ScreenSaver', False),
        (['org.gnome.Mutter.IdleMonitor', '/org/gnome/Mutter/IdleMonitor/Core', 'org.gnome.Mutter.IdleMonitor'],
         'org.gnome.Mutter.IdleMonitor', False),
    ]
    system = dbus.bus.BusConnection(env['DBUS_SYSTEM_BUS_ADDRESS'])
    session = dbus.bus.BusConnection(env['DBUS_SESSION_BUS_ADDRESS'])
    for arguments, name, on_system in mocks:
        processes.append(subprocess.Popen([sys.executable, '-m', 'dbusmock'] + arguments, env=env,
                                          stdout=subprocess.DEVNULL))
        bus = system if on_system else session
        wait_for(lambda: bus.name_has_owner(name), name)

    mock = 'org.freedesktop.DBus.Mock'
    logind = system.get_object('org.freedesktop.login1', '/org/freedesktop/login1')
    logind.AddSession('c1', 'seat0', dbus.UInt32(1000), 'tester', True, dbus_interface=mock)
    env['XDG_SESSION_ID'] = 'c1'

    saver = session.get_object('org.freedesktop.ScreenSaver', '/org/freedesktop/ScreenSaver')
    saver.AddMethods('', [
        ('GetActive', '', 'b', 'ret = getattr(self, "nulva_active", False)'),
        ('SetActive', 'b', '', 'self.nulva_active = args[0]; self.EmitSignal("", "ActiveChanged", "b", [args[0]])'),
    ], dbus_interface=mock)

    idle = session.get_object('org.gnome.Mutter.IdleMonitor', '/org/gnome/Mutter/IdleMonitor/Core')
    idle.AddMethods('', [
        ('GetIdletime', '', 't', 'ret = getattr(self, "nulva_idle", 0)'),
        ('SetIdletime', 't', '', 'self.nulva_idle = args[0]'),
    ], dbus_interface=mock)
    system.close()
    session.close()


def main():
    if len(sys.argv) < 4 or sys.argv[2] != '--':
        sys.exit(__doc__)
    mode, command = sys.argv[1], sys.argv[3:]
    processes = []
    with tempfile.TemporaryDirectory(prefix='nulva-backend-') as folder:
        env = dict(os.environ)
        runtime = os.path.join(folder, 'run')
        os.mkdir(runtime, 0o700)
        os.mkdir(os.path.join(folder, 'home'))
        env.update({
            'XDG_RUNTIME_DIR': runtime,
            'HOME': os.path.join(folder, 'home'),
            'DBUS_SYSTEM_BUS_ADDRESS': 'unix:path=' + os.path.join(folder, 'no_system_bus'),
            'DBUS_SESSION_BUS_ADDRESS': 'unix:path=' + os.path.join(folder, 'no_session_bus'),
            'PULSE_SERVER': 'unix:' + os.path.join(folder, 'no_pulseaudio'),
        })
        for name in ('DISPLAY', 'WAYLAND_DISPLAY', 'XDG_SESSION_ID', 'XDG_SESSION_TYPE', 'XAUTHORITY'):
            env.pop(name, None)
        try:
            if mode == 'pulseaudio':
                start_pulseaudio(env, folder, processes)
            elif mode == 'xvfb':
                start_xvfb(env, processes)
            elif mode == 'dbusmock':
                start_dbusmock(env, folder, processes)
            elif mode != 'none':
                sys.exit(f'unknown mode {mode}')
            result = subprocess.run(command, env=env).returncode
        finally:
            for process in reversed(processes):
                process.terminate()
            for process in reversed(processes):
                try:
                    process.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
    sys.exit(result)


if __name__ == '__main__':
    main()

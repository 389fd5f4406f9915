#!/bin/sh
# How long Nulva takes to appear, whatever the keyring and the settings portal do.
#
#   bench/start-time.sh [BUILD_DIR] [CASE...]   (default: build; a Release build gives the real figures)
#
# Each case runs in a fresh Xvfb display and private session bus of the test launcher's `held`
# mode, with the tests' tray host (app_tray_host, a StatusNotifierWatcher). STARTS (10) times it
# starts Nulva as at login (onboarding done) and measures from the exec to the item's
# registration with the tray host; STARTS times it starts Nulva with no settings at all and
# measures from the exec to the onboarding window's mapping on the display. Each start has
# fresh settings and data folders; the keyring (if any) lives on through the case. It prints
# the median, the fastest and the slowest start in milliseconds. Reports; never fails on the
# figures.
#
# First it times what every start pays before main: EXECS (40) execs of `nulva` with an
# unknown option, each ending at once, nearly all of it in the dynamic loader; with the number
# of libraries the program loads and the loader's own count of its relocations.
#
# Cases (all by default, in this order):
#   nokeyring    no Secret Service and no portal can be started
#   keyring      gnome-keyring, unlocked (as the launcher's keyring mode sets it up)
#   hungkeyring  a Secret Service that D-Bus starts on demand and that never answers
#   hungportal   a settings portal that D-Bus starts on demand and that never answers
set -eu

here=$(cd "$(dirname "$0")" && pwd)
starts=${STARTS:-10}
all_cases="nokeyring keyring hungkeyring hungportal"

if [ "${1:-}" = "--case" ]; then
    # Inside the launcher: $2 the build, $3 the case.
    exec /usr/bin/python3 - "$2" "$3" "$starts" <<'PY'
import ctypes, ctypes.util, json, os, select, shutil, signal, statistics, subprocess, sys, tempfile, time

build, case, starts = sys.argv[1], sys.argv[2], int(sys.argv[3])
LIMIT = 60.0


class XEvent(ctypes.Union):
    _fields_ = [('type', ctypes.c_int), ('pad', ctypes.c_long * 24)]


x11 = ctypes.CDLL(ctypes.util.find_library('X11'))
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
x11.XConnectionNumber.argtypes = [ctypes.c_void_p]
x11.XPending.argtypes = [ctypes.c_void_p]
x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(XEvent)]
x11.XFlush.argtypes = [ctypes.c_void_p]
MAP_NOTIFY = 19
SUBSTRUCTURE_NOTIFY = 1 << 19

display = x11.XOpenDisplay(None)
if not display:
    sys.exit('start-time: cannot open the display')
x11.XSelectInput(display, x11.XDefaultRootWindow(display), SUBSTRUCTURE_NOTIFY)
x11.XFlush(display)


def drain_x():
    mapped = False
    event = XEvent()
    while x11.XPending(display):
        x11.XNextEvent(display, ctypes.byref(event))
        mapped = mapped or event.type == MAP_NOTIFY
    return mapped


host = subprocess.Popen([os.path.join(build, 'tests/app/tray/app_tray_host')], stdout=subprocess.PIPE,
                        stderr=subprocess.DEVNULL)
if host.stdout.readline().strip() != b'ready':
    sys.exit('start-time: the tray host did not start')

work = tempfile.mkdtemp(prefix='start-time-')
table = 'eyItIjp7InBpdGNoIjotNC40LCJyb2xsIjowLjAsImRhdGUiOjgwMDAwMDAwMC4wfX0='


def start(label, onboarded):
    home = os.path.join(work, label)
    for sub in ('config/studio.quorvale.Nulva', 'data', 'home', 'run'):
        os.makedirs(os.path.join(home, sub), mode=0o700)
    if onboarded:
        with open(os.path.join(home, 'config/studio.quorvale.Nulva/defaults.json'), 'w') as file:
            json.dump({'nulva.onboardingCompleted': True, 'nulva.calibration.devices': {'$data': table},
                       'nulva.calibration.lastDevice': '-'}, file)
    env = dict(os.environ, XDG_CONFIG_HOME=home + '/config', XDG_DATA_HOME=home + '/data',
               XDG_RUNTIME_DIR=home + '/run', HOME=home + '/home', LANG='C.UTF-8', QT_QPA_PLATFORM='xcb')
    drain_x()
    log = open(os.path.join(home, 'nulva.log'), 'wb')
    began = time.monotonic()
    nulva = subprocess.Popen([os.path.join(build, 'app/nulva'), '--launched-at-login', '--motion=demo'], env=env,
                             stdout=log, stderr=subprocess.STDOUT)
    ended = None
    while ended is None and time.monotonic() - began < LIMIT:
        ready = select.select([host.stdout, x11.XConnectionNumber(display)], [], [], 0.5)[0]
        if onboarded and host.stdout in ready and host.stdout.readline().startswith(b'registered'):
            ended = time.monotonic()
        if not onboarded and drain_x():
            ended = time.monotonic()
        if nulva.poll() is not None:
            break
    nulva.send_signal(signal.SIGTERM)
    try:
        nulva.wait(timeout=30)
    except subprocess.TimeoutExpired:
        nulva.kill()
        nulva.wait()
    log.close()
    if ended is None:
        print(f'start-time: {case} {label} did not appear', file=sys.stderr)
        return None
    return (ended - began) * 1000


def summary(values):
    values = [v for v in values if v is not None]
    if not values:
        return 'failed'
    return f'{statistics.median(values):7.0f} ({min(values):.0f}-{max(values):.0f})'


tray = [start(f'tray{k}', True) for k in range(starts)]
first = [start(f'first{k}', False) for k in range(starts)]
host.terminate()
host.wait()
shutil.rmtree(work, ignore_errors=True)
print(f'{case:<12} {summary(tray):>22} {summary(first):>22}')
PY
fi

build=$(cd "${1:-$here/../build}" && pwd)
[ $# -gt 0 ] && shift
cases=${*:-$all_cases}
for file in "$build/app/nulva" "$build/tests/app/tray/app_tray_host"; do
    [ -x "$file" ] || { echo "start-time: $file is missing: build nulva and app_tray_host" >&2; exit 2; }
done
/usr/bin/python3 - "$build/app/nulva" "${EXECS:-40}" <<'PY'
import statistics, subprocess, sys, time

program, execs = sys.argv[1], int(sys.argv[2])
env = {'PATH': '/usr/bin:/bin', 'LANG': 'C.UTF-8'}


def run(extra=None):
    return subprocess.run([program, '--no-such-option'], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                          env=dict(env, **(extra or {})))


times = []
for k in range(execs + 3):
    began = time.monotonic()
    run()
    if k >= 3:
        times.append((time.monotonic() - began) * 1000)
libraries = sum('=>' in line for line in subprocess.run(['ldd', program], capture_output=True, text=True).stdout.splitlines())
stats = run({'LD_DEBUG': 'statistics'}).stderr.decode(errors='replace').splitlines()
relocations = [line.rsplit(':', 1)[1].strip() for line in stats if 'number of relocations:' in line]
print(f"Nulva's exec to exit, an unknown option: {statistics.median(times):.1f} ms ({min(times):.1f}-{max(times):.1f}), "
      f"median of {execs}; {libraries} libraries, {relocations[0] if relocations else '?'} symbol relocations")
PY
echo "Nulva's start ($build; ms from the exec, median (fastest-slowest) of $starts starts)"
printf '%-12s %22s %22s\n' case "item in the tray" "onboarding window"
for c in $cases; do
    case "$c" in
    nokeyring) held= ;;
    keyring) held=keyring ;;
    hungkeyring) held=secrets ;;
    hungportal) held=portal ;;
    *) echo "start-time: unknown case $c" >&2; exit 2 ;;
    esac
    NULVA_HELD=$held /usr/bin/python3 "$here/../tests/platform/backends/backend_env.py" held -- \
        "$0" --case "$build" "$c" || echo "start-time: case $c failed" >&2
done

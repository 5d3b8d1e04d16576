#!/usr/bin/python3
"""Starts the real program again and again the way the window checks start it, and keeps every
start that did not end in order: on a private X display with its own session and accessibility
buses, against the service double and the SIP rig of the namespace it runs in ("rig.sh exec"),
signed out and signed in (by an auth-test beforehand), in English and then in French, each copy
started as soon as the one before it has ended, and stopped by SIGTERM at some point of its
start: at once, a moment later, once its window is on the accessibility bus (a client walking
its tree meanwhile), or once it has drawn.

  startloop.py BUILD_DIR COUNT [OUT_DIR] [--bare]

With --bare the display has no session or accessibility bus, as in the session script.
STARTLOOP_PRELOAD names a library preloaded into the program alone (glibc's
libc_malloc_debug.so.0, with GLIBC_TUNABLES=glibc.malloc.check=3, say).

A start ends in order with status 0, or killed by the SIGTERM itself when that came before the
program listened for it. Anything else, and every sanitizer report (a build with
AddressSanitizer writes them to OUT_DIR), is kept in OUT_DIR with the program's output. It
exits 1 when one start did not end in order.
"""
import os
import random
import shutil
import signal
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import accessibility  # noqa: E402  (the private desktop and the tree reader)

START_SECONDS = 60
STOP_SECONDS = 30
# Where the sanitizers write their reports (set by main).
REPORTS = None
STOPS = ('at once', 'after a moment', 'window on the bus', 'window drawn')


class BareDesktop(accessibility.Desktop):
    """Xvfb alone, no session or accessibility bus: the window as the session script starts it."""

    def _start(self):
        self.env = {k: v for k, v in os.environ.items()
                    if k not in ('DBUS_SESSION_BUS_ADDRESS', 'AT_SPI_BUS_ADDRESS', 'WAYLAND_DISPLAY')}
        runtime = os.path.join(self.folder, 'runtime')
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        self.env['XDG_RUNTIME_DIR'] = runtime
        self.env['DISPLAY'] = ':' + self._first_line(
            ['Xvfb', '-displayfd', '{fd}', '-screen', '0', '1280x800x24', '-nolisten', 'tcp'], 'Xvfb')
        os.environ['DISPLAY'] = self.env['DISPLAY']


def signed_in_template(build, folder, service):
    """A home whose stored session the next start resumes."""
    email = 'loop-%d@zentaloop.test' % os.getpid()
    password = 'pw-loop-%d' % os.getpid()
    service.post('accounts', {'email': email, 'password': password, 'balance': 12.5,
                              'currency': 'EUR'})
    env = home_env({}, folder)
    done = subprocess.run([os.path.join(build, 'zentaloop-desktop'), '--auth-test', '--email',
                           email, '--pass', '-', '--sip-wait', '3'], input=password.encode(),
                          capture_output=True, env=env, timeout=120)
    if done.returncode != 0:
        sys.exit('startloop: the auth-test that signs the template in failed:\n'
                 + done.stdout.decode(errors='replace')[-2000:])
    return folder


def home_env(base, folder):
    env = dict(base)
    for part in ('home', 'config/Zentaloop', 'data', 'cache'):
        os.makedirs(os.path.join(folder, part), exist_ok=True)
    env.update({'HOME': folder + '/home', 'XDG_CONFIG_HOME': folder + '/config',
                'XDG_DATA_HOME': folder + '/data', 'XDG_CACHE_HOME': folder + '/cache'})
    for name in ('PATH', 'RIG_RUN', 'ZTL_TEST_PKI', 'ZTL_SERVICE_PORT', 'GLIBC_TUNABLES',
                 'MALLOC_PERTURB_', 'PULSE_SERVER', 'PULSE_CLIENTCONFIG'):
        if name in os.environ and name not in env:
            env[name] = os.environ[name]
    # A sanitizer's report goes where the loop looks for it, whatever else it was told.
    for name in ('ASAN_OPTIONS', 'UBSAN_OPTIONS'):
        told = os.environ.get(name, '')
        env[name] = (told + ':' if told else '') + 'log_path=' + os.path.join(REPORTS, 'san')
    # A preloaded checker (glibc's malloc debugging) for the program only.
    if os.environ.get('STARTLOOP_PRELOAD'):
        env['LD_PRELOAD'] = os.environ['STARTLOOP_PRELOAD']
    return env


def set_language(folder, language):
    path = os.path.join(folder, 'config/Zentaloop/zentaloop-desktop.conf')
    try:
        with open(path) as conf:
            text = conf.read()
    except OSError:
        text = ''
    lines = [line for line in text.splitlines() if not line.startswith('language=')]
    if '[ui]' not in lines:
        lines += ['[ui]']
    lines.insert(lines.index('[ui]') + 1, 'language=%s' % language)
    with open(path, 'w') as conf:
        conf.write('\n'.join(lines) + '\n')


def drawn(pid):
    try:
        found = subprocess.run(['xdotool', 'search', '--onlyvisible', '--pid', str(pid)],
                               capture_output=True, text=True, timeout=10).stdout.split()
    except subprocess.TimeoutExpired:
        # A search that meets a window being destroyed can wait for an answer that never comes.
        return False
    return bool(found)


def one_start(build, desktop, folder, stop, out):
    env = home_env(desktop.env, folder)
    env.update({'LANG': 'en_US.UTF-8', 'LC_ALL': 'C.UTF-8', 'QT_QPA_PLATFORM': 'xcb'})
    if not isinstance(desktop, BareDesktop):
        env.update({'QT_LINUX_ACCESSIBILITY_ALWAYS_ON': '1', 'QT_ACCESSIBILITY': '1'})
    output = open(out, 'wb')
    process = subprocess.Popen([os.path.join(build, 'zentaloop-desktop')], stdin=subprocess.DEVNULL,
                               stdout=output, stderr=subprocess.STDOUT, env=env)
    deadline = time.monotonic() + START_SECONDS
    if stop == 'after a moment':
        time.sleep(random.uniform(0.05, 1.5))
    elif stop == 'window on the bus':
        while process.poll() is None and time.monotonic() < deadline:
            if any(n.role == 'frame' for n in accessibility.tree(process.pid)):
                break
            time.sleep(0.05)
    elif stop == 'window drawn':
        while process.poll() is None and time.monotonic() < deadline and not drawn(process.pid):
            time.sleep(0.05)
    if process.poll() is None:
        process.send_signal(signal.SIGTERM)
    try:
        status = process.wait(STOP_SECONDS)
    except subprocess.TimeoutExpired:
        process.send_signal(signal.SIGABRT)
        process.wait()
        status = 'hung'
    output.close()
    return status


def main(argv):
    bare = '--bare' in argv
    argv = [arg for arg in argv if arg != '--bare']
    if len(argv) < 3 or 'RIG_RUN' not in os.environ:
        print(__doc__.strip())
        return 2
    build = os.path.abspath(argv[1])
    count = int(argv[2])
    out = os.path.abspath(argv[3] if len(argv) > 3 else 'startloop-out')
    os.makedirs(out, exist_ok=True)
    global REPORTS
    REPORTS = out
    # Stopped, it still ends its desktop and the copy it runs.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit('startloop: stopped'))
    work = accessibility.Work()
    tally = {}
    bad = []
    try:
        work.desktop = (BareDesktop if bare else accessibility.Desktop)(work.folder)
        template = signed_in_template(build, os.path.join(work.folder, 'signed-in'),
                                      accessibility.Service())
        for i in range(count):
            signed_in = i % 4 >= 2
            language = ('en', 'fr')[i % 2]
            stop = random.choice([s for s in STOPS if not (bare and s == 'window on the bus')])
            folder = os.path.join(work.folder, 'start')
            shutil.rmtree(folder, ignore_errors=True)
            if signed_in:
                shutil.copytree(template, folder, symlinks=True)
            os.makedirs(os.path.join(folder, 'config/Zentaloop'), exist_ok=True)
            set_language(folder, language)
            log = os.path.join(out, 'start-%05d.log' % i)
            status = one_start(build, work.desktop, folder, stop, log)
            what = '%s %s, %s' % ('signed in' if signed_in else 'fresh', language, stop)
            reports = [name for name in os.listdir(out) if name.startswith('san.')]
            in_order = status in (0, -signal.SIGTERM) and not reports
            key = '%s: %s' % (stop, status)
            tally[key] = tally.get(key, 0) + 1
            if in_order:
                os.remove(log)
            else:
                for name in reports:
                    os.rename(os.path.join(out, name), os.path.join(out, 'start-%05d.%s' % (i, name)))
                bad.append('start %d (%s): status %s%s' % (i, what, status,
                                                           ', sanitizer report' if reports else ''))
                print('startloop: ' + bad[-1], flush=True)
            if (i + 1) % 50 == 0:
                print('startloop: %d starts, statuses %s' % (i + 1, tally), flush=True)
    finally:
        work.close()
    print('startloop: %d starts, statuses %s; %d not in order' % (count, tally, len(bad)))
    for line in bad:
        print('startloop:   ' + line)
    return 1 if bad else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))

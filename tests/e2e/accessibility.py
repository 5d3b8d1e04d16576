#!/usr/bin/python3
"""The real program read the way a screen reader reads it: through the accessibility bus
(AT-SPI), on a private X display with its own session and accessibility buses, against the
service double and the SIP rig of the namespace it runs in ("rig.sh exec").

It walks every page the way a user meets them, signed out (introduction, sign-in, password
reset, sign-up), signed in (each tab, the introduction over the shell, the credit overlay, the
row sheet, the contact form, the questions, the vCard picker, the language list, a pushed
pop-up, the notice of a settings file found damaged), and in a call (going out, ringing,
answered, with its keypad and statistics), once per language, and checks each tree:
  - an actionable control (button, link, tab, list item, combo box, ...) has a name;
  - a field has a name;
  - a password field gives only its mask, never the text typed;
  - a control drawn disabled is reported disabled (the states a page is known to be in);
  - nothing beneath a covering layer (the call, the credit overlay, the introduction, and every
    dialog, row sheet, question and picker) is reported as showing;
  - no name is markup;
  - the current slide, tab and colour scheme are marked from the start, not only once changed;
  - the call's state, a refused reset address and the damaged settings file's notice are said
    as they come: an alert of that name comes to show (the event a screen reader speaks; Qt 6.4
    passes no other for an alert);
  - the program ends cleanly while a reader listens for what shows and hides.
Every wait is for a state of the tree, bounded. Usage:

  accessibility.py BUILD_DIR [LANGUAGE...]     (languages: en, fr; both by default)

It prints every problem with the page it was seen on and exits 1 when there is one.
"""
import json
import os
import re
import select
import shutil
import signal
import ssl
import subprocess
import sys
import tempfile
import time
import urllib.request
import xml.etree.ElementTree as ElementTree

from timefactor import stretched

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))
# Bounds of the waits: a busy machine makes the program slow, never a pass a failure.
STEP_SECONDS = stretched(30)
REGISTER_SECONDS = stretched(60)

ACTIONABLE = {'push button', 'toggle button', 'check box', 'radio button', 'link', 'menu item',
              'list item', 'page tab', 'combo box', 'spin button', 'slider'}
FIELDS = {'text', 'password text', 'entry'}
MARKUP = re.compile(r'<\s*/?\s*(font|b|i|u|a|span|img|br|p)\b[^>]*>', re.IGNORECASE)


class Failed(Exception):
    """A step that could not be taken: the walk cannot go on."""


def note(text):
    print('accessibility: ' + text, flush=True)


# ------------------------------------------------------------------ the program's texts

class Texts:
    """The window's texts in one language, from the catalogue the program ships."""

    def __init__(self, language):
        self.table = {}
        if language == 'en':
            return
        catalogue = os.path.join(SOURCE, 'i18n', 'zentaloop_%s.ts' % language)
        for context in ElementTree.parse(catalogue).getroot().iter('context'):
            name = context.findtext('name')
            for message in context.iter('message'):
                translation = message.find('translation')
                if translation is not None and translation.text:
                    self.table[(name, message.findtext('source'))] = translation.text

    def __call__(self, context, source):
        return self.table.get((context, source), source)


# ------------------------------------------------------------------ the private desktop

SESSION_BUS = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=%s</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""


class Desktop:
    """Xvfb, a session bus and the accessibility bus, all private, ended in reverse order."""

    def __init__(self, folder):
        self.folder = folder
        self.processes = []
        try:
            self._start()
        except BaseException:
            self.close()
            raise

    def _start(self):
        folder = self.folder
        self.env = {k: v for k, v in os.environ.items()
                    if k not in ('DBUS_SESSION_BUS_ADDRESS', 'AT_SPI_BUS_ADDRESS', 'WAYLAND_DISPLAY')}
        runtime = os.path.join(folder, 'runtime')
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        self.env['XDG_RUNTIME_DIR'] = runtime
        display = self._first_line(['Xvfb', '-displayfd', '{fd}', '-screen', '0', '1280x1024x24',
                                    '-nolisten', 'tcp'], 'Xvfb')
        self.env['DISPLAY'] = ':' + display
        config = os.path.join(folder, 'session.conf')
        with open(config, 'w') as out:
            out.write(SESSION_BUS % os.path.join(folder, 'session-bus'))
        self.env['DBUS_SESSION_BUS_ADDRESS'] = self._first_line(
            ['dbus-daemon', '--config-file=' + config, '--nofork', '--nopidfile',
             '--print-address={fd}'], 'dbus-daemon')
        self._spawn(['/usr/libexec/at-spi-bus-launcher', '--launch-immediately', '--a11y=1'],
                    'at-spi-bus-launcher')
        # This process reads the tree through the same buses.
        os.environ.update({k: self.env[k] for k in ('DISPLAY', 'DBUS_SESSION_BUS_ADDRESS',
                                                    'XDG_RUNTIME_DIR')})
        os.environ.pop('AT_SPI_BUS_ADDRESS', None)
        self._await_accessibility_bus()

    def _spawn(self, command, name, pass_fds=()):
        log = open(os.path.join(self.folder, name + '.log'), 'ab')
        process = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=log,
                                   stderr=subprocess.STDOUT, env=self.env, pass_fds=pass_fds,
                                   start_new_session=True)
        self.processes.append(process)
        return process

    def _first_line(self, command, name):
        read, write = os.pipe()
        process = self._spawn([part.replace('{fd}', str(write)) for part in command], name, (write,))
        os.close(write)
        data = b''
        deadline = time.monotonic() + STEP_SECONDS
        while b'\n' not in data:
            if process.poll() is not None or time.monotonic() > deadline:
                raise Failed('%s did not start (see %s.log)' % (name, name))
            if select.select([read], [], [], 0.2)[0]:
                chunk = os.read(read, 256)
                if not chunk:
                    raise Failed('%s exited at start' % name)
                data += chunk
        os.close(read)
        return data.split(b'\n')[0].decode().strip()

    def _await_accessibility_bus(self):
        from gi.repository import Gio, GLib
        bus = Gio.DBusConnection.new_for_address_sync(
            self.env['DBUS_SESSION_BUS_ADDRESS'],
            Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
            None, None)
        deadline = time.monotonic() + STEP_SECONDS
        while True:
            try:
                bus.call_sync('org.a11y.Bus', '/org/a11y/bus', 'org.a11y.Bus', 'GetAddress', None,
                              GLib.VariantType('(s)'), Gio.DBusCallFlags.NONE, 2000, None)
                return
            except GLib.Error:
                if time.monotonic() > deadline:
                    raise Failed('the accessibility bus did not start (see at-spi-bus-launcher.log)')
                time.sleep(0.1)

    def close(self):
        for process in reversed(self.processes):
            try:
                os.killpg(process.pid, signal.SIGTERM)
            except OSError:
                pass
        for process in reversed(self.processes):
            try:
                process.wait(5)
            except subprocess.TimeoutExpired:
                os.killpg(process.pid, signal.SIGKILL)
                process.wait()


# ------------------------------------------------------------------ the tree

_atspi = None


def atspi():
    global _atspi
    if _atspi is None:
        import gi
        gi.require_version('Atspi', '2.0')
        from gi.repository import Atspi
        Atspi.set_timeout(5000, 20000)
        _atspi = Atspi
    return _atspi


class Node:
    """One accessible object as a screen reader gets it."""

    def __init__(self, acc, path):
        A = atspi()
        self.acc = acc
        self.path = path
        self.role = acc.get_role_name() or ''
        self.name = acc.get_name() or ''
        states = acc.get_state_set()
        self.visible = states.contains(A.StateType.VISIBLE)
        self.showing = self.visible and states.contains(A.StateType.SHOWING)
        self.sensitive = states.contains(A.StateType.SENSITIVE)
        self.enabled = states.contains(A.StateType.ENABLED)
        self.focused = states.contains(A.StateType.FOCUSED)
        self.checked = states.contains(A.StateType.CHECKED)
        self.selected = states.contains(A.StateType.SELECTED)
        self.extents = None
        if self.showing:
            e = acc.get_extents(A.CoordType.SCREEN)
            self.extents = (e.x, e.y, e.width, e.height)

    def text(self):
        if 'Text' not in self.acc.get_interfaces():
            return None
        return self.acc.get_text(0, self.acc.get_character_count())

    def fingerprint(self):
        return (self.role, self.name, self.extents)

    def __str__(self):
        return '%s %r' % (self.role, self.name)


def application(pid):
    desktop = atspi().get_desktop(0)
    for i in range(desktop.get_child_count()):
        try:
            app = desktop.get_child_at_index(i)
            if app is not None and app.get_process_id() == pid:
                app.clear_cache()
                return app
        except Exception:
            continue
    return None


def tree(pid):
    """The showing nodes of the program's tree, in order. Qt hides what an invisible item
    holds, so an invisible node is not descended into."""
    app = application(pid)
    if app is None:
        return []
    nodes, stack = [], [(app, '')]
    while stack:
        acc, path = stack.pop()
        try:
            node = Node(acc, path)
            count = acc.get_child_count()
        except Exception:
            continue
        if node.showing:
            nodes.append(node)
        if path and not node.visible:
            continue
        kids = []
        for i in range(count):
            try:
                kid = acc.get_child_at_index(i)
            except Exception:
                kid = None
            if kid is not None:
                kids.append((kid, path + '/' + node.role))
        stack.extend(reversed(kids))
    return nodes


class Announcements:
    """The alerts that came to show on the accessibility bus, as a screen reader hears of them:
    the names of the sources of "object:state-changed:showing" events with role alert. Listening
    from before the program starts, so it knows at once that someone listens."""

    def __init__(self):
        self.said = []
        self.listener = atspi().EventListener.new(self._heard)
        self.listener.register('object:state-changed:showing')

    def _heard(self, event):
        if event.detail1 != 1:
            return
        try:
            if event.source.get_role_name() == 'alert':
                self.said.append(event.source.get_name() or '')
        except Exception:
            pass

    def pump(self):
        """Delivers the events that have come."""
        from gi.repository import GLib
        context = GLib.MainContext.default()
        while context.iteration(False):
            pass


# ------------------------------------------------------------------ the program and the user

class Service:
    """The service double's control endpoint."""

    def __init__(self):
        self.base = 'https://localhost:%s/__control/' % os.environ.get('ZTL_SERVICE_PORT', '8443')
        self.tls = ssl.create_default_context(cafile=os.path.join(
            os.environ['ZTL_TEST_PKI'], 'ca.pem'))

    def post(self, route, body):
        request = urllib.request.Request(self.base + route, data=json.dumps(body).encode(),
                                         headers={'content-type': 'application/json'})
        with urllib.request.urlopen(request, context=self.tls, timeout=STEP_SECONDS) as reply:
            return json.loads(reply.read() or b'null')


class Program:
    """The program in a home of its own, and the keys and clicks of its user."""

    def __init__(self, build, desktop, folder, language, announcements):
        self.announcements = announcements
        self.home = folder
        for part in ('home', 'config/Zentaloop', 'data', 'cache'):
            os.makedirs(os.path.join(folder, part), exist_ok=True)
        with open(os.path.join(folder, 'config/Zentaloop/zentaloop-desktop.conf'), 'w') as out:
            out.write('[ui]\nmode=light\nlanguage=%s\n' % language)
        env = dict(desktop.env)
        env.update({'HOME': folder + '/home', 'XDG_CONFIG_HOME': folder + '/config',
                    'XDG_DATA_HOME': folder + '/data', 'XDG_CACHE_HOME': folder + '/cache',
                    'LANG': 'en_US.UTF-8', 'QT_QPA_PLATFORM': 'xcb',
                    'QT_LINUX_ACCESSIBILITY_ALWAYS_ON': '1', 'QT_ACCESSIBILITY': '1'})
        self.log = os.path.join(folder, 'data/Zentaloop/zentaloop-desktop/logs/app.log')
        self.output = open(os.path.join(folder, 'stdout.log'), 'wb')
        self.process = subprocess.Popen([os.path.join(build, 'zentaloop-desktop')],
                                        stdin=subprocess.DEVNULL, stdout=self.output,
                                        stderr=subprocess.STDOUT, env=env)
        self.pid = self.process.pid
        self.window = None
        self.nodes = self.wait(lambda nodes: any(n.role == 'frame' for n in nodes),
                               'the window on the accessibility bus')

    def close(self):
        """Ends the program; an end other than the orderly one (a crash on the way out) fails."""
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(20)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
                raise Failed('the program did not end within 20 s of SIGTERM; its last words:\n%s'
                             % self.last_words())
        if self.process.returncode != 0:
            raise Failed('the program ended with status %s; its last words:\n%s'
                         % (self.process.returncode, self.last_words()))

    def alive(self):
        if self.process.poll() is not None:
            raise Failed('the program ended (status %s); its last words:\n%s'
                         % (self.process.returncode, self.last_words()))

    def last_words(self, lines=15):
        """The tails of its output and its log; a fatal signal's stack whole, with what was
        said before it (an abort's own message)."""
        words = []
        for path in (os.path.join(self.home, 'stdout.log'), self.log):
            try:
                with open(path, errors='replace') as log:
                    text = log.read().splitlines()
            except OSError:
                continue
            fatal = [i for i, line in enumerate(text) if 'fatal signal' in line]
            words += text[max(0, min([len(text)] + fatal[:1]) - lines):]
        return '\n'.join('    ' + line for line in words)

    def wait(self, test, what, seconds=STEP_SECONDS):
        """Reads the tree until test(nodes) holds; returns the nodes."""
        deadline = time.monotonic() + seconds
        while True:
            self.alive()
            nodes = tree(self.pid)
            if test(nodes):
                return nodes
            if time.monotonic() > deadline:
                shown = sorted({str(n) for n in nodes if n.name})[:30]
                raise Failed('waited %d s for %s; the window shows %s' % (seconds, what, ', '.join(shown)))
            time.sleep(0.2)

    def listen(self):
        """Forgets what was said so far."""
        self.announcements.pump()
        self.announcements.said.clear()

    def said(self, names, seconds=STEP_SECONDS):
        """Waits until an alert named one of names was said since listen(); False if none was."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            self.announcements.pump()
            if any(name in names for name in self.announcements.said):
                return True
            time.sleep(0.1)
        return False

    def find(self, name, roles=None, prefix=False, seconds=STEP_SECONDS):
        """The showing node of that name (a control first)."""
        def matching(nodes):
            found = [n for n in nodes if (n.name.startswith(name) if prefix else n.name == name)
                     and (roles is None or n.role in roles)]
            return sorted(found, key=lambda n: n.role not in ACTIONABLE | FIELDS)
        nodes = self.wait(lambda nodes: matching(nodes), repr(name))
        return matching(nodes)[0]

    def gone(self, name, seconds=STEP_SECONDS):
        self.wait(lambda nodes: all(n.name != name for n in nodes), repr(name) + ' to go')

    def dialog(self, name, what):
        """Waits for the dialog of that name; returns the nodes."""
        return self.wait(lambda nodes: any(n.role == 'dialog' and n.name == name for n in nodes), what)

    def dismiss(self, name):
        """Escape, as a keyboard user closes a layer; waits for that name to go with it."""
        self.keys('Escape')
        self.gone(name)

    def _x_window(self):
        if self.window is None:
            deadline = time.monotonic() + STEP_SECONDS
            while not self.window:
                found = subprocess.run(['xdotool', 'search', '--onlyvisible', '--pid', str(self.pid)],
                                       capture_output=True, text=True, timeout=10).stdout.split()
                self.window = found[0] if found else None
                if time.monotonic() > deadline:
                    raise Failed('no X window of the program')
                time.sleep(0.1)
        return self.window

    def _focus_window(self):
        window = self._x_window()
        deadline = time.monotonic() + STEP_SECONDS
        while subprocess.run(['xdotool', 'getwindowfocus'], capture_output=True, text=True,
                             timeout=10).stdout.strip() != window:
            subprocess.run(['xdotool', 'windowfocus', window], capture_output=True, timeout=10)
            if time.monotonic() > deadline:
                raise Failed('the window did not take the keyboard')
            time.sleep(0.1)

    def click(self, name, roles=None, prefix=False):
        """Clicks the node's middle once it holds still (a scrolled page may still be moving)."""
        node = self.find(name, roles, prefix)
        deadline = time.monotonic() + STEP_SECONDS
        while True:
            time.sleep(0.1)
            again = self.find(name, roles, prefix)
            if again.extents == node.extents or time.monotonic() > deadline:
                break
            node = again
        x, y, w, h = node.extents
        self._focus_window()
        subprocess.run(['xdotool', 'mousemove', str(x + w // 2), str(y + h // 2), 'click', '1'],
                       check=True, timeout=10)
        return node

    def scroll_to(self, name, roles, at):
        """Turns the wheel over the node `at` until a node of that name shows whole."""
        x, y, w, h = at.extents
        deadline = time.monotonic() + STEP_SECONDS
        while True:
            nodes = tree(self.pid)
            frame = next(n for n in nodes if n.role == 'frame').extents
            if any(n.name == name and n.role in roles and n.extents[1] >= frame[1]
                   and n.extents[1] + n.extents[3] <= frame[1] + frame[3] for n in nodes):
                return nodes
            if time.monotonic() > deadline:
                raise Failed('%r never came into view' % name)
            self._focus_window()
            subprocess.run(['xdotool', 'mousemove', str(x + w // 2), str(y + h // 2), 'click', '5'],
                           check=True, timeout=10)

    def keys(self, *keys):
        self._focus_window()
        subprocess.run(['xdotool', 'key', '--delay', '40'] + list(keys), check=True, timeout=30)

    def type_into(self, field_name, text):
        node = self.click(field_name, FIELDS)
        self.wait(lambda nodes: any(n.focused and n.name == field_name for n in nodes),
                  'the field %r to have the keyboard' % field_name)
        self.keys('ctrl+a', 'BackSpace')
        subprocess.run(['xdotool', 'type', '--delay', '30', '--', text], check=True, timeout=60)
        return node

    def logged(self, text, seconds=STEP_SECONDS):
        deadline = time.monotonic() + seconds
        while True:
            try:
                with open(self.log, errors='replace') as log:
                    if text in log.read():
                        return
            except OSError:
                pass
            self.alive()
            if time.monotonic() > deadline:
                raise Failed('no %r in the log' % text)
            time.sleep(0.2)


# ------------------------------------------------------------------ the checks

class Report:
    def __init__(self):
        self.problems = []
        self.pages = 0

    def add(self, page, text):
        line = '%s: %s' % (page, text)
        if line not in self.problems:
            self.problems.append(line)

    def check(self, page, nodes, disabled=(), beneath=None, password=None):
        """The rules every page keeps. disabled: names of buttons drawn disabled on this page;
        beneath: fingerprints of what a covering layer hides; password: the text typed into
        the password field shown, if any."""
        self.pages += 1
        for node in nodes:
            if node.role in ACTIONABLE and not node.name.strip():
                self.add(page, 'a %s without a name (at %s)' % (node.role, node.extents))
            if node.role in FIELDS and not node.name.strip():
                self.add(page, 'a %s field without a name (at %s)' % (node.role, node.extents))
            if MARKUP.search(node.name):
                self.add(page, '%s reads as markup' % node)
            if node.role == 'password text':
                text = node.text() or ''
                if (password and password in text) or len(set(text)) > 1:
                    self.add(page, 'the password field gives %r' % text)
            if beneath is not None and node.role in ACTIONABLE | FIELDS \
                    and node.fingerprint() in beneath:
                self.add(page, '%s is covered but reported showing' % node)
        for name in disabled:
            shown = [n for n in nodes if n.name == name and n.role == 'push button']
            if not shown:
                self.add(page, 'no control %r to check' % name)
            for node in shown:
                if node.sensitive or node.enabled:
                    self.add(page, '%s is drawn disabled but reported enabled' % node)


def marked(report, page, nodes, role, state, expected):
    """Exactly the named control among those of that role carries the state."""
    carrying = [n.name for n in nodes if n.role == role and getattr(n, state)]
    if carrying != [expected]:
        report.add(page, 'the %ss marked %s are %s, not %r' % (role, state, carrying, expected))


def controls(nodes):
    return {n.fingerprint() for n in nodes if n.role in ACTIONABLE | FIELDS}


# ------------------------------------------------------------------ the walk

def session(build, work, language, report):
    tr = Texts(language)
    page = lambda name: '%s (%s)' % (name, language)
    service = Service()
    tag = '%s-%d' % (language, os.getpid())
    email = 'a11y-%s@zentaloop.test' % tag
    password = 'pw-a11y-%s' % tag
    service.post('accounts', {'email': email, 'password': password, 'balance': 12.5, 'currency': 'EUR'})
    program = Program(build, work.desktop, os.path.join(work.folder, language), language,
                      work.announcements)
    try:
        walk(program, service, tr, page, email, password, report)
    finally:
        try:
            program.close()
        except Failed as failure:
            report.add(page('the end'), str(failure))


def walk(program, service, tr, page, email, password, report):
    # Signed out: the introduction, then the sign-in page with its reset dialog and sign-up.
    nodes = program.wait(lambda nodes: any(n.name == tr('OnboardingPage', 'Next') for n in nodes),
                         'the introduction')
    report.check(page('introduction'), nodes)
    marked(report, page('introduction'), nodes, 'page tab', 'selected', '1 / 4')
    program.keys('Escape')
    sign_in = tr('LoginPage', 'Sign in')
    nodes = program.wait(lambda nodes: any(n.name == sign_in and n.role == 'push button' for n in nodes),
                         'the sign-in page')
    report.check(page('sign-in'), nodes, disabled=[sign_in])
    signed_out = controls(nodes)

    program.click(tr('LoginPage', 'Forgot your password?'), {'link'})
    nodes = program.dialog(tr('LoginPage', 'Reset your password'), 'the reset dialog')
    report.check(page('password reset'), nodes, disabled=[tr('LoginPage', 'Continue')],
                 beneath=signed_out)
    # An address the service does not know is refused inside the dialog, as an alert.
    program.type_into(tr('LoginPage', 'Email'), 'nobody-%d@zentaloop.test' % os.getpid())
    program.listen()
    program.keys('Return')
    refused = tr('ztl::PasswordResetVM', "We couldn't find a reset target for this address.")
    nodes = program.wait(lambda nodes: any(n.role == 'alert' and n.name == refused for n in nodes),
                         'the refusal said as an alert in the reset dialog')
    report.check(page('password reset, refused'), nodes, beneath=signed_out)
    if not program.said([refused]):
        report.add(page('password reset, refused'), 'the refusal was not said')
    program.dismiss(tr('LoginPage', 'Reset your password'))

    program.click(tr('LoginPage', 'Create an account'), {'link'})
    nodes = program.wait(lambda nodes: any(n.name == tr('RegisterPage', 'Create your account') for n in nodes),
                         'the sign-up page')
    report.check(page('sign-up'), nodes, disabled=[tr('RegisterPage', 'Continue')])
    program.type_into(tr('RegisterPage', 'Password'), 'typed-secret')
    report.check(page('sign-up, password typed'), tree(program.pid), password='typed-secret')
    program.click(tr('RegisterPage', 'Sign in'), {'link'})

    program.type_into(tr('LoginPage', 'Email'), email)
    program.type_into(tr('LoginPage', 'Password'), password)
    report.check(page('sign-in, filled'), tree(program.pid), password=password)
    program.keys('Return')

    # Signed in: once registered, the dialler.
    registered = tr('TopBar', 'Registered with %1').replace('%1', '')
    program.wait(lambda nodes: any(n.name.startswith(registered) for n in nodes),
                 'the registration', REGISTER_SECONDS)
    call = tr('DialerPage', 'Call')
    nodes = program.wait(lambda nodes: any(n.name == call and n.role == 'push button' for n in nodes),
                         'the dialler')
    report.check(page('dialler'), nodes, disabled=[call])
    marked(report, page('dialler'), nodes, 'list item', 'selected', tr('SideRail', 'Call'))
    shell = controls(nodes)

    # A call going out, with its keypad and statistics; then one coming in.
    program.type_into(tr('DialerPage', 'Number to call'), '1001')
    program.listen()
    program.click(call, {'push button'})
    hang_up = tr('CallPage', 'Hang up')
    program.find(tr('CallPage', 'Stats'), {'push button'}, seconds=STEP_SECONDS)
    report.check(page('call going out'), tree(program.pid), beneath=shell)
    states = [tr('CallPage', name) for name in ('Calling…', 'Ringing…', 'Connecting…', 'In call')]
    if not program.said(states):
        report.add(page('call going out'), 'its state was not said: %s' % program.announcements.said)
    program.click(tr('CallPage', 'Keypad'), {'push button'})
    program.click(tr('CallPage', 'Stats'), {'push button'})
    nodes = program.wait(lambda nodes: any(n.name.startswith(tr('CallPage', 'Quality %1 of 5').split('%1')[0])
                                           for n in nodes), 'the call statistics')
    report.check(page('call with keypad and statistics'), nodes, beneath=shell)
    program.click(hang_up, {'push button'})
    program.gone(hang_up)

    rig = os.path.join(SOURCE, 'tests', 'siprig', 'rig.sh')
    subprocess.run([rig, 'ctl', os.environ['RIG_RUN'], '1001', 'dial', 'sip:1000@rig.test'],
                   check=True, timeout=STEP_SECONDS, capture_output=True)
    accept = tr('CallPage', 'Accept')
    program.find(accept, {'push button'})
    report.check(page('call ringing'), tree(program.pid), beneath=shell)
    program.listen()
    program.click(accept, {'push button'})
    nodes = program.wait(lambda nodes: any(n.name == hang_up for n in nodes), 'the call answered')
    report.check(page('call answered'), nodes, beneath=shell)
    if not program.said([tr('CallPage', 'In call')]):
        report.add(page('call answered'), '"In call" was not said: %s' % program.announcements.said)
    program.click(hang_up, {'push button'})
    program.gone(hang_up)

    # Every tab, and what each opens.
    rail = lambda name: program.click(tr('SideRail', name), {'list item'})
    rail('History')
    balance = tr('TopBar', 'Balance %1, buy credit').split('%1')[0]
    is_row = lambda n: n.role == 'push button' and ', ' in n.name and not n.name.startswith(balance)
    nodes = program.wait(lambda nodes: any(is_row(n) for n in nodes), 'the calls')
    report.check(page('history'), nodes)
    history = controls(nodes)
    program.click(next(n for n in nodes if is_row(n)).name, {'push button'})
    nodes = program.wait(lambda nodes: any(n.role == 'dialog' for n in nodes), 'the row sheet')
    report.check(page('history row sheet'), nodes, beneath=history)
    program.keys('Escape')
    program.wait(lambda nodes: not any(n.role == 'dialog' for n in nodes), 'the sheet to close')

    rail('SMS')
    nodes = program.wait(lambda nodes: any(n.name == tr('SmsPage', 'To') for n in nodes), 'the SMS page')
    report.check(page('SMS'), nodes, disabled=[tr('SmsPage', 'Send')])

    rail('Mobile Recharge')
    nodes = program.wait(lambda nodes: any(n.name == tr('AirtimePage', 'Recipient') and n.role in FIELDS
                                           for n in nodes), 'the recharge page')
    report.check(page('mobile recharge'), nodes, disabled=[tr('AirtimePage', 'Look up')])

    rail('Contacts')
    add_contact = program.find(tr('ContactsPage', 'Add contact'), {'push button'})
    contacts = controls(tree(program.pid))
    program.click(add_contact.name, {'push button'})
    program.dialog(tr('ContactFormDialog', 'New contact'), 'the contact form')
    program.type_into(tr('ContactFormDialog', 'Name'), 'Ada Accessible')
    program.type_into(tr('ContactFormDialog', 'Phone number %1').replace('%1', '1'), '+33612345678')
    report.check(page('contact form'), tree(program.pid), beneath=contacts)
    program.click(tr('ContactFormDialog', 'Add'), {'push button'})
    program.gone(tr('ContactFormDialog', 'New contact'))
    # The row says the number with the name.
    program.click('Ada Accessible, +33612345678', {'push button'})
    program.dialog('Ada Accessible', 'the contact row sheet')
    report.check(page('contact row sheet'), tree(program.pid), beneath=contacts)
    program.click(tr('ContactActionsPopup', 'Delete'), {'push button'})
    nodes = program.dialog(tr('ContactsPage', 'Delete contact?'), 'the delete question')
    report.check(page('delete contact question'), nodes, beneath=contacts)
    program.dismiss(tr('ContactsPage', 'Delete contact?'))
    # The vCard picker opens on the home folder: a folder and a vCard in it, each row saying
    # what it is, the file with its size and date.
    home = os.path.join(program.home, 'home')
    os.makedirs(os.path.join(home, 'Documents'), exist_ok=True)
    shutil.copy(os.path.join(SOURCE, 'tests', 'qml', 'data', 'contacts.vcf'), home)
    program.click(tr('ContactsPage', 'Import vCard…'), {'push button'})
    title = tr('ContactsPage', 'Import contacts from vCard')
    program.dialog(title, 'the vCard picker')
    folder_row = tr('VCardPicker', 'folder %1').replace('%1', 'Documents')
    file_row = tr('VCardPicker', 'file %1').replace('%1', 'contacts.vcf, ')
    named = lambda nodes: any(n.role == 'list item' and n.name == folder_row for n in nodes) \
        and any(n.role == 'list item' and n.name.startswith(file_row) for n in nodes)
    try:
        nodes = program.wait(named, "the vCard picker's rows")
    except Failed:
        nodes = tree(program.pid)
        report.add(page('vCard picker'), 'the rows read %s' % [n.name for n in nodes if n.role == 'list item'])
    report.check(page('vCard picker'), nodes, beneath=contacts)
    if not any(n.role == 'combo box' and n.name == tr('VCardPicker', 'File type') for n in nodes):
        report.add(page('vCard picker'), 'the filter is not named by what it chooses')
    program.dismiss(title)

    rail('Settings')
    language_box = program.find(tr('SettingsPage', 'Language'), {'combo box'})
    nodes = tree(program.pid)
    report.check(page('settings'), nodes)
    marked(report, page('settings'), nodes, 'radio button', 'checked', tr('SettingsPage', 'Light'))
    program.click(language_box.name, {'combo box'})
    nodes = program.wait(lambda nodes: sum(1 for n in nodes if n.role == 'list item') > 8, 'the language list')
    report.check(page('language list'), nodes)
    # The open list is named by what it chooses; the language in force is its one selected row.
    if not any(n.role in ('dialog', 'list') and n.name == tr('SettingsPage', 'Language') for n in nodes):
        report.add(page('language list'), 'the open list has no name')
    # Its rows are the languages, each in its own name, and the system's default.
    languages = {'English', '中文', 'हिन्दी', 'Español', 'Français', 'العربية', 'বাংলা', 'Русский',
                 'Português', 'Deutsch', tr('SettingsPage', 'System default')}
    chosen = [n.name for n in nodes if n.role == 'list item' and n.name in languages and n.selected]
    if len(chosen) != 1:
        report.add(page('language list'), 'the rows marked selected are %s' % chosen)
    program.keys('Escape')
    program.wait(lambda nodes: sum(1 for n in nodes if n.role == 'list item') <= 8, 'the list to close')
    request = tr('SettingsPage', 'Request change')
    nodes = program.scroll_to(request, {'push button'}, language_box)
    report.check(page('settings, caller ID'), nodes, disabled=[request])
    program.scroll_to(tr('SettingsPage', 'Delete my account'), {'push button'}, language_box)
    settings = controls(tree(program.pid))
    program.click(tr('SettingsPage', 'Delete my account'), {'push button'})
    nodes = program.dialog(tr('SettingsPage', 'Delete account?'), 'the delete account question')
    report.check(page('delete account question'), nodes, beneath=settings)
    program.dismiss(tr('SettingsPage', 'Delete account?'))
    settings = controls(tree(program.pid))
    program.click(tr('SettingsPage', 'Replay onboarding'), {'push button'})
    nodes = program.wait(lambda nodes: any(n.name == tr('OnboardingPage', 'Skip') for n in nodes),
                         'the introduction over the shell')
    report.check(page('introduction over the shell'), nodes, beneath=settings)
    program.dismiss(tr('OnboardingPage', 'Skip'))

    # The credit overlay, over the page left open.
    program.click(tr('TopBar', 'Balance %1, buy credit').split('%1')[0], {'push button'}, prefix=True)
    nodes = program.wait(lambda nodes: any(n.name == tr('BuyCreditPage', 'Open payment page')
                                           or n.name == tr('BuyCreditPage', 'Reopen payment page') for n in nodes),
                         'the credit overlay')
    report.check(page('credit overlay'), nodes, beneath=settings)
    program.dismiss(tr('BuyCreditPage', 'Current balance'))

    # A pop-up the service pushes.
    service.post('push/event', {'email': email, 'event': 'show_popup',
                                'payload': {'title': 'Notice', 'body': 'Bonus credited to your balance.'}})
    nodes = program.dialog('Notice', 'the pushed pop-up')
    report.check(page('pushed pop-up'), nodes, beneath=settings)
    program.dismiss('Notice')

    # The settings file damaged while the program runs: the sign-out's write finds it, and the
    # window says so over the sign-in page, the file's path in an alert.
    settings_file = os.path.join(program.home, 'config/Zentaloop/zentaloop-desktop.conf')
    with open(settings_file, 'wb') as out:
        out.write(b'\0' + os.urandom(299))
    program.listen()
    program.click(tr('SideRail', 'Sign out'), {'push button'})
    not_saved = tr('Main', 'Your settings are not saved')
    nodes = program.dialog(not_saved, 'the settings notice')
    told = tr('Main', 'The file that keeps your settings is damaged, so nothing you change is saved, '
              'your sign-in included. To start afresh, close Zentaloop and move this file elsewhere: '
              '%1').replace('%1', settings_file)
    report.check(page('settings not saved'), nodes, beneath=signed_out)
    if not any(n.role == 'alert' and n.name == told for n in nodes):
        report.add(page('settings not saved'), 'no alert reads %r: %s'
                   % (told, [n.name for n in nodes if n.role == 'alert']))
    if not program.said([told]):
        report.add(page('settings not saved'), 'the notice was not said: %s' % program.announcements.said)
    program.dismiss(not_saved)

    # Signed out again: the password field is empty, and no more than a mask.
    nodes = program.wait(lambda nodes: any(n.name == sign_in and n.role == 'push button' for n in nodes),
                         'the sign-in page after signing out')
    report.check(page('signed out'), nodes, password=password)
    field = next(n for n in nodes if n.role == 'password text')
    if field.text():
        report.add(page('signed out'), 'the password field still holds %r' % field.text())


class Work:
    def __init__(self):
        self.folder = tempfile.mkdtemp(prefix='ztl-a11y-')
        self.desktop = None
        self.announcements = None

    def close(self):
        if self.desktop:
            self.desktop.close()
        shutil.rmtree(self.folder, ignore_errors=True)


def main(argv):
    if len(argv) < 2:
        print(__doc__.strip())
        return 2
    build = os.path.abspath(argv[1])
    languages = argv[2:] or ['en', 'fr']
    if 'RIG_RUN' not in os.environ:
        print(__doc__.strip())
        note('run inside the SIP rig namespace (rig.sh exec)')
        return 2
    work = Work()
    report = Report()
    try:
        work.desktop = Desktop(work.folder)
        work.announcements = Announcements()
        for language in languages:
            note('walking the window in %s' % language)
            session(build, work, language, report)
    except Failed as failure:
        report.add('walk', str(failure))
    finally:
        work.close()
    for problem in report.problems:
        note('FAIL ' + problem)
    if report.problems:
        note('%d problems on %d pages' % (len(report.problems), report.pages))
        return 1
    note('passed: %d pages read in %s, every rule held' % (report.pages, ', '.join(languages)))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))

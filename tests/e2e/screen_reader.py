#!/usr/bin/python3
# What a screen reader reads of the built program over the real AT-SPI bus:
# a session bus and the accessibility bus are started here, and the program
# runs on the X server of scripts/with-test-services.
# Usage: screen_reader.py PROGRAM
import ctypes
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import warnings

SKIP = 77
# Its replacement, atspi_action_get_name, is not in this library's bindings.
warnings.filterwarnings('ignore', message='Atspi.Action.get_action_name is deprecated')
LAUNCHER = '/usr/libexec/at-spi-bus-launcher'
PR_SET_CHILD_SUBREAPER = 36

try:
    import gi
    gi.require_version('Atspi', '2.0')
    from gi.repository import Atspi, Gio, GLib
except (ImportError, ValueError) as error:
    print(f'SKIP   : no AT-SPI client library ({error}); install python3-pyatspi')
    sys.exit(SKIP)


def wait_for(what, found, seconds=60):
    """Runs the main loop until found() gives something, and gives that."""
    loop = GLib.MainLoop()
    result = []

    def check():
        try:
            value = found()
        except GLib.Error:
            # A window that was just unloaded may still be listed, its
            # object already gone; the next look no longer finds it.
            value = None
        if value:
            result.append(value)
            loop.quit()
            return False
        return True

    if check():
        GLib.timeout_add(50, check)
        GLib.timeout_add_seconds(seconds, loop.quit)
        loop.run()
    if not result:
        raise AssertionError(f'{what} did not come within {seconds} s')
    return result[0]


def bus_up():
    session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    reply = session.call_sync('org.freedesktop.DBus', '/org/freedesktop/DBus', 'org.freedesktop.DBus',
                              'NameHasOwner', GLib.Variant('(s)', ('org.a11y.Bus',)), None,
                              Gio.DBusCallFlags.NONE, -1, None)
    return reply.unpack()[0]


def children(node):
    return [node.get_child_at_index(i) for i in range(node.get_child_count())]


def window(role, name):
    def find():
        for app in children(Atspi.get_desktop(0)):
            if app.get_name() != 'larderwick':
                continue
            for top in children(app):
                if top.get_role_name() == role and top.get_name() == name:
                    return top
        return None
    return find


def tree(node):
    """(role, name) of every node under node, depth first."""
    read = []
    for child in children(node):
        read.append((child.get_role_name(), child.get_name()))
        read.extend(tree(child))
    return read


def do(node, role, name, action):
    for child in children(node):
        if child.get_role_name() == role and child.get_name() == name:
            names = [child.get_action_name(i) for i in range(child.get_n_actions())]
            assert action in names, f'{name}: {names}'
            child.do_action(names.index(action))
            return
        if child.get_child_count():
            try:
                return do(child, role, name, action)
            except LookupError:
                pass
    raise LookupError(f'no {role} "{name}"')


def reap():
    while True:
        try:
            os.waitpid(-1, 0)
        except ChildProcessError:
            return


def check(what, actual, expected):
    if actual != expected:
        raise AssertionError(f'{what}:\n  read     {actual}\n  expected {expected}')


MENU = 'Larderwick Recipe File Menu'
NOTICE = 'You must choose a  Type of Dish before continuing!'
MENU_TREE = [
    ('panel', 'Manage Recipes'),
    ('push button', 'Add A Recipe'), ('push button', 'View/Edit A Recipe'),
    ('push button', 'Delete A Recipe'), ('push button', 'Quit'),
    ('panel', 'Dish Type'),
    ('radio button', 'Appetizer'), ('radio button', 'Dessert'), ('radio button', 'Drinks'),
    ('radio button', 'Entrees'), ('radio button', 'Side Dish'), ('radio button', 'Ethnic'),
    ('radio button', 'Breads'), ('radio button', 'Vegetable'),
    ('label', 'You must select a Dish Type before you select an option.'),
]
ADD_TEXT_BOXES = ['Recipe Name', 'Ingredients', 'Directions', 'Type of Dish']


def main(program):
    if not os.environ.get('DISPLAY'):
        print('SKIP   : no X server (run under scripts/with-test-services)')
        return SKIP
    if not shutil.which('dbus-daemon'):
        print('SKIP   : no dbus-daemon; install dbus-daemon')
        return SKIP
    if not os.access(LAUNCHER, os.X_OK):
        print(f'SKIP   : no {LAUNCHER}; install at-spi2-core')
        return SKIP
    # The buses' own helpers, orphaned when the buses stop, are ours to reap.
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)
    session = subprocess.Popen(['dbus-daemon', '--session', '--nofork', '--print-address=1'],
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    os.environ['DBUS_SESSION_BUS_ADDRESS'] = session.stdout.readline().strip()
    launcher = subprocess.Popen([LAUNCHER, '--launch-immediately'], start_new_session=True,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    program_process = None
    with tempfile.TemporaryDirectory() as home:
        try:
            wait_for('the accessibility bus', bus_up)
            # The registry starts when first asked; asked here, a program that
            # starts next finds it answering, however loaded the machine.
            wait_for('the accessibility registry', lambda: Atspi.get_desktop(0).get_child_count() >= 0)
            environment = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, 'config'),
                               XDG_DATA_HOME=os.path.join(home, 'share'),
                               QT_LINUX_ACCESSIBILITY_ALWAYS_ON='1')
            environment.pop('QT_QPA_PLATFORM', None)
            recipes = os.path.join(home, 'Recipes')
            os.mkdir(recipes)
            program_process = subprocess.Popen([program], cwd=recipes, env=environment)

            menu = wait_for('the menu, as a frame', window('frame', MENU))
            check('the menu', tree(menu), MENU_TREE)

            # No dish type chosen: the notice is announced with its message.
            do(menu, 'push button', 'Add A Recipe', 'Press')
            notice = wait_for('the notice, as an alert', window('alert', NOTICE))
            check('the notice', tree(notice), [('label', NOTICE), ('push button', 'Okay!')])

            do(notice, 'push button', 'Okay!', 'Press')
            menu = wait_for('the menu again', window('frame', MENU))
            do(menu, 'radio button', 'Dessert', 'Toggle')
            do(menu, 'push button', 'Add A Recipe', 'Press')
            add = wait_for('the Add A Recipe window', window('frame', 'Add A Recipe'))
            boxes = [name for role, name in tree(add) if role == 'text']
            check('the text boxes of Add A Recipe', boxes, ADD_TEXT_BOXES)
        finally:
            if program_process:
                program_process.kill()
                program_process.wait()
            os.killpg(launcher.pid, signal.SIGTERM)
            launcher.wait()
            session.terminate()
            session.wait()
            reap()
    print('PASS   : screen reader')
    return 0


if __name__ == '__main__':
    try:
        sys.exit(main(sys.argv[1]))
    except (AssertionError, LookupError) as error:
        print(f'FAIL!  : {error}')
        sys.exit(1)

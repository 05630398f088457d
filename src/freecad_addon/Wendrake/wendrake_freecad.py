# Tells the Wendrake timer which document FreeCAD shows in front: on every change of the active
# document view it writes $XDG_RUNTIME_DIR/wendrake-freecad-<pid> (mode 0600, replaced at once)
# with FreeCAD's pid, its start time and the document's absolute path, or none; the file goes
# when FreeCAD quits. Nothing runs while FreeCAD is idle: only its own signals call in here.
import atexit
import os
import re

import FreeCAD
import FreeCADGui
from PySide2 import QtCore, QtWidgets

_PREFIX = "wendrake-freecad-"
_reporter = None


def _start_time():
    # Field 22 of /proc/self/stat (clock ticks since boot), as the timer reads it.
    with open("/proc/self/stat", "rb") as f:
        stat = f.read()
    return int(stat[stat.rindex(b")") + 2 :].split()[19])


class _Observer:
    """App document events that change what the active view shows."""

    def __init__(self, changed):
        self._changed = changed

    def slotFinishRestoreDocument(self, doc):
        self._changed()

    def slotFinishSaveDocument(self, doc, name):
        self._changed()

    def slotRelabelDocument(self, doc):
        self._changed()

    def slotActivateDocument(self, doc):
        self._changed()

    def slotDeletedDocument(self, doc):
        self._changed()


class _Reporter(QtCore.QObject):
    def __init__(self, folder, mdi):
        super().__init__(mdi)
        self._mdi = mdi
        self._file = os.path.join(folder, _PREFIX + str(os.getpid()))
        self._head = b"pid=%d\nstart=%d\n" % (os.getpid(), _start_time())
        self._written = None
        self._pending = False
        mdi.subWindowActivated.connect(self._changed)
        self._observer = _Observer(self._changed)
        FreeCAD.addDocumentObserver(self._observer)
        QtWidgets.QApplication.instance().aboutToQuit.connect(self.remove)
        atexit.register(self.remove)
        self._changed()

    def _changed(self, *args):
        # Several signals come for one change; the file is written once, after them.
        if not self._pending:
            self._pending = True
            QtCore.QTimer.singleShot(0, self._update)

    def _document(self):
        # The active view is a document's when its title is that document's label and view number
        # ("Bracket : 1", "[*]" when modified); the start page, the macro editor and pictures show
        # none. FreeCAD's ActiveDocument follows the document views only.
        sub = self._mdi.activeSubWindow()
        doc = FreeCAD.ActiveDocument
        if sub is None or doc is None or not doc.FileName:
            return b""
        title = sub.windowTitle().replace("[*]", "")
        if not re.fullmatch(re.escape(doc.Label) + r" : \d+", title):
            return b""
        # A document opened from the command line keeps the path it was given.
        path = os.fsencode(os.path.abspath(doc.FileName))
        return b"" if b"\n" in path or b"\r" in path or b"\0" in path else path

    def _update(self):
        self._pending = False
        try:
            text = self._head + b"document=" + self._document() + b"\n"
            if text != self._written:
                self._write(text)
                self._written = text
        except Exception as e:
            FreeCAD.Console.PrintWarning("Wendrake: %s\n" % e)

    def _write(self, text):
        temporary = os.path.join(os.path.dirname(self._file), "." + os.path.basename(self._file))
        fd = os.open(temporary, os.O_WRONLY | os.O_CREAT | os.O_TRUNC | os.O_NOFOLLOW | os.O_CLOEXEC, 0o600)
        try:
            os.fchmod(fd, 0o600)
            os.write(fd, text)
        finally:
            os.close(fd)
        os.replace(temporary, self._file)

    def remove(self):
        if self._written is None:
            return
        self._written = None
        try:
            os.unlink(self._file)
        except OSError:
            pass


def start():
    """Starts the report once per FreeCAD, whichever installed copy of the add-on comes first."""
    global _reporter
    app = QtWidgets.QApplication.instance()
    if app is None or app.property("wendrakeReport"):
        return
    folder = os.environ.get("XDG_RUNTIME_DIR", "")
    if not os.path.isabs(folder) or not os.path.isdir(folder):
        return
    mw = FreeCADGui.getMainWindow()
    mdi = mw.findChild(QtWidgets.QMdiArea) if mw else None
    if mdi is None:
        return
    app.setProperty("wendrakeReport", True)
    _reporter = _Reporter(folder, mdi)

# Wendrake's FreeCAD add-on, as a module folder of FreeCAD (the user's Mod folder).
import wendrake_freecad
from PySide2 import QtCore

# The main window is complete once the event loop runs.
QtCore.QTimer.singleShot(0, wendrake_freecad.start)

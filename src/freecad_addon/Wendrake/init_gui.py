# Wendrake's FreeCAD add-on, as a package FreeCAD finds for every user (freecad.wendrake).
from PySide2 import QtCore

from . import wendrake_freecad

QtCore.QTimer.singleShot(0, wendrake_freecad.start)

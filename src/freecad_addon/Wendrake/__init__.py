# Wendrake's FreeCAD add-on; init_gui starts it in FreeCAD's window.

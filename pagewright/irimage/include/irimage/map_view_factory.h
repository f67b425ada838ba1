// Where the 3D map's preview comes from: the module libkestrel_map3d_gl.so,
// looked for beside the program and in lib/kestrel-suite beside its folder
// (the program's private libraries), loaded on first use and kept loaded.
// Programs and tests that link the OpenGL window themselves hand its maker
// to UseMapViewFactory instead.
#pragma once

#include <QString>
#include <QStringList>

class CMapView;
class QWidget;

// Makes a preview owned by parent (the caller places it).
using MakeMapView = CMapView* (*)(QWidget* parent);

inline constexpr char kMapViewModuleName[] = "libkestrel_map3d_gl.so";
inline constexpr char kMapViewModuleEntry[] = "kestrel_make_map_view";

// The folders the module is looked for in, in order.
QStringList MapViewModuleFolders();

// The module's maker from the first of folders holding a module that loads
// and has the entry; null, with a sentence saying why in *error (when given),
// when none does.
MakeMapView LoadMapViewFactory(const QStringList& folders, QString* error = nullptr);

// The maker set by UseMapViewFactory, else the module's (loaded once from
// MapViewModuleFolders; a failure is tried again at the next call).
MakeMapView MapViewFactory(QString* error = nullptr);

// A maker linked into the program (null: look for the module again).
void UseMapViewFactory(MakeMapView make);

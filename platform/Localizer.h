#pragma once
// Fills the captions, hints, item lists and pictures of a form's components from the language library,
// each from the resources named after the component (its objectName up to the first "_").
// The rule comes from the dynamic property "kind" (the component class the form names, such as
// "TRadioGroup"), else from the exact Qt class name. Dynamic properties also carry "tag" (grids) and
// "glyphName" (toolbar items: the bitmap of the item). The first localisation keeps each design hint in
// "designHint", so that localising again gives the same hints.

#include "core/runtime/ResourceDLL.h"

#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QStringList>

#include <string_view>
#include <vector>

class QObject;
class QTableView;
class QWidget;

namespace quelvin {

// The form's caption from its resource, then every component it owns.
void LocalizeForm(TResourceDLL& resources, QWidget* form);
// Every component the frame owns; the frame's own caption is left alone.
void LocalizeFrame(TResourceDLL& resources, QWidget* frame);
void LocalizeComponent(TResourceDLL& resources, QObject* component);
void LocalizeColorButton(TResourceDLL& resources, QWidget* button);
void LocalizeStringGrid(TResourceDLL& resources, QTableView* grid);

// Toolbar items get their bitmap by "glyphName" (no icon when missing); pictures ("TImage" labels) by name.
void LoadFormGlyphs(TResourceDLL& resources, QWidget* form);
void LoadComponentGlyph(TResourceDLL& resources, QObject* component);

// The components a form owns in creation order: its object tree depth-first in child order, leaving out
// objects without a name or with Qt's own "qt_" names (their children still count) and the inside of frames.
std::vector<QObject*> OwnedComponents(QObject* root);

// Pictures and icons of the library; false or a null icon when missing or not decodable.
bool LoadBitmap(const TResourceDLL& resources, std::string_view name, QPixmap& pixmap);
QIcon LoadIcon(const TResourceDLL& resources, std::string_view name);

// Text lists as QString.
QStringList GetLinesQ(TResourceDLL& resources, std::string_view name);
QString GetLineQ(TResourceDLL& resources, std::string_view name, int lineNumber);

}  // namespace quelvin

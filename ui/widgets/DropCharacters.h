#pragma once
// The one rule of the name filters: characters a name cannot hold are dropped, typed or pasted, and the
// cursor moves back over those that stood before it, so the user keeps typing where he was.

#include <QString>

#include <functional>

namespace quelvin {

// Removes from `text` every character `allowed` refuses, moving `cursor` back over those before it; true
// when any was removed.
bool DropCharacters(QString& text, int& cursor, const std::function<bool(QChar)>& allowed);

}  // namespace quelvin

#pragma once
// The loaded language library: numbered texts, text lists, number tables, text layouts and pictures, read
// from the resource table it exports. Texts are bytes in the library's code page (Windows-1252). Nothing
// here raises for a missing resource: it gives an empty text or list, 0 or no bytes.
// Loading the library file is the platform's part (platform/ResourceLoader.h).

#include "core/runtime/ResourceTable.h"
#include "core/runtime/ResourceTableCheck.h"
#include "core/runtime/TextRec.h"
#include "core/text/Exceptions.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quelvin {

using ResourceBytes = std::span<const unsigned char>;

class TResourceDLL {
public:
    // `table` must have passed CheckResourceTable (ResourceTableCheck.h). `unload` runs when the object is
    // destroyed. The new object becomes ResourceObject; destroying it clears ResourceObject.
    TResourceDLL(const QrtTable* table, std::function<void()> unload);
    ~TResourceDLL();
    TResourceDLL(const TResourceDLL&) = delete;
    TResourceDLL& operator=(const TResourceDLL&) = delete;

    // Text `number`, at most 1023 bytes; empty for 0 or a missing number.
    void GetString(int number, std::string& text) const;
    std::string GetString(int number) const;
    void GetVersionString(std::string& text) const { GetString(2, text); }

    // The bytes of the named data resource (empty when the name is empty or missing); held until UnlockData.
    ResourceBytes LockData(std::string_view name);
    void UnlockData();

    // A text list's lines; each ends with a NUL, bytes after the last NUL are ignored.
    void GetLines(std::vector<std::string>& lines, std::string_view name);
    std::vector<std::string> GetLines(std::string_view name);
    void GetLine(std::string_view name, int lineNumber, std::string& text);
    std::string GetLine(std::string_view name, int lineNumber);
    std::string GetCaption(std::string_view name) { return GetLine(name, 0); }
    std::string GetHint(std::string_view name) { return GetLine(name, 1); }

    // The stored count, clamped to the values present (0 when missing); copies the first
    // min(maximum, count, destination size) values when maximum is above 0. `count` is not used.
    int ReadInt16Table(std::string_view name, std::span<int16_t> destination, int count, int maximum);

    // Reads layout items into `items` until the empty item, the end of the resource or a full array; an item
    // cut short by the end of the resource is not returned. The record after the last one read gets an
    // empty text. Returns the number of items read.
    int ReadTextLayout(std::string_view name, std::span<TTextRec> items);

    // PNG bytes of a bitmap or icon; empty when missing.
    ResourceBytes BitmapBytes(std::string_view name) const;
    ResourceBytes IconBytes(std::string_view name) const;

    const QrtTable& Table() const { return *table_; }

private:
    ResourceBytes Find(uint32_t kind, std::string_view name) const;

    const QrtTable* table_;
    std::function<void()> unload_;
    ResourceBytes locked_;
};

// The language library of the program, or none.
extern TResourceDLL* ResourceObject;

// A component's resource name: its name up to the first "_".
std::string ResourceNameOf(std::string_view componentName);

// Texts for a process that has no language library loaded (the study-file library, tests): answers the
// text of a number, empty for a missing one. An empty function (the default) makes every such text empty.
using ResourceTextSource = std::function<std::string(int number)>;
void SetResourceTextSource(ResourceTextSource source);

// Text `number` of ResourceObject, or of the text source while no library is loaded; empty on any failure.
void GetResourceString(int number, std::string& text);
std::string GetResourceString(int number);

// The exception whose message is text `number`: `throw ResException(15);`. Without a library the message
// is "ResourceObject is nil.  ResException failed.".
Exception ResException(int number);

}  // namespace quelvin

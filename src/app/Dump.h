// Snapshots of a running game as JSON, for headless dumps: every object with
// its component fields, the log, the sounds played, the input held and the
// files of the data directory. docs/headless.md describes the form.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace kage {

class Object;
class Runtime;

// Snapshots keep their keys in the order written ("label" and "frame"
// first, fields in the order of their table), so that a dump reads top down.
using DumpJson = nlohmann::ordered_json;

// One snapshot: {"label", "frame", "time", "scene", "timeScale", "input",
// "objects", "log", "sounds", "files"}. The files are those of the runtime's
// data directory.
DumpJson snapshot(Runtime& runtime, std::string_view label);

// One object, as it stands in "objects".
DumpJson objectSnapshot(const Object& object);

// Every regular file under `dir` (sub-folders too), by its path relative to
// `dir` with "/" between folders: the text of the file when it is valid
// UTF-8, else {"base64": "..."} of its bytes. A missing folder gives {}.
DumpJson filesSnapshot(const std::filesystem::path& dir);

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isValidUtf8(std::string_view bytes);
// Standard base64 (RFC 4648) with "=" padding.
std::string base64(std::string_view bytes);

// Writes {"dumps": [...]} to a file. Returns false, with the reason in
// `error`, when it cannot.
bool writeDumpFile(const std::filesystem::path& file, const DumpJson& dumps, std::string* error);

}  // namespace kage

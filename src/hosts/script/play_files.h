// The files a script carries: a session shared with someone else (a link,
// a state file, the kept session) names the KAV.CFG and program files it
// read, so it plays against those and not against whatever the player's
// folder holds. Two script entries say it (docs/runner.md):
//
//   file NAME BASE64   the play's NAME holds these bytes (none: empty)
//   file NAME -        the play's folder holds no NAME
//   needs NAME FINGER  the folder's own NAME, as the session read it
//
// The files of `file` entries are laid over the working folder for the
// whole play and never written anywhere; the `needs` entries are checked
// against the folder before anything plays.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace hosts {

// The script's form of a file's bytes: standard base64 with its padding.
std::string Base64(std::string_view bytes);
// False when `text` is no such base64.
bool FromBase64(std::string_view text, std::string& bytes);

// A file's fingerprint as a `needs` entry gives it (FNV-1a over its size
// and bytes, 64 bits): it tells a changed file from the one read, which is
// all it is for.
uint64_t FileFingerprint(std::string_view bytes);
std::string FingerprintText(uint64_t fingerprint);  // 16 hex digits

// A name a `file` or `needs` entry may give: a plain DOS-style name, 1 to
// 8 letters, digits, `_` or `-`, then a `.` and 1 to 3 more, so it names a
// file of the play's folder and nothing outside it.
bool PlainFileName(std::string_view name);

// The script lines that carry a file read as `bytes` (nullptr: none was
// found): `file NAME BASE64`, or `file NAME -`.
std::string FileLine(std::string_view name, const std::string* bytes);
std::string NeedsLine(std::string_view name, std::string_view bytes);

}  // namespace hosts

// The texts the add-on hands back to the host: its description, the menu
// registration text and the export command's result text, and the rule by
// which any of them is copied into a buffer the host owns.
//
// Process-wide state: the menu entry counter, 0 when the library is loaded
// and one higher after every formatted entry; it is never reset, so a second
// registration in the same process numbers its entries 2 and 3.
#pragma once
#include <cstdint>
#include <string>

// "Webloom Ver 1.5 for Tessaly 4.70+\r\n", two copyright lines, an empty
// line and the key features, every line ended by "\r\n".
std::string AddonDescription();

// One menu entry, beginning with "\n" and without a final line feed, numbered
// with the current counter; the counter then grows by one.
std::string FormatMenuEntry(int8_t popmenu, const std::string& caption, const std::string& hint,
                            const std::string& procname, const std::string& localeid,
                            const std::string& shortcut, int32_t menupos);
int32_t MenuEntryCounter();

// The separator and the export command, as the host registers them.
std::string MenuRegistrationText();

// Copies text into the host's buffer of length bytes, cut to length - 1
// characters and always terminated. Nothing when buffer is null or length is
// below 1.
void CopyToHostBuffer(const std::string& text, char* buffer, int length);

// "refresh.how=0" into result (the host provides at least 14 bytes); nothing
// when result is null.
void WriteExportResult(char* result);

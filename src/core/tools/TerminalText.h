#pragma once

#include <QString>

// Text that a program wrote for a terminal, made fit to show elsewhere.
namespace TerminalText {

// Removes escape sequences, in their 7-bit (ESC [) and 8-bit (U+009B) forms: CSI (colours,
// cursor moves), OSC and the other string controls up to their terminator, and two- or
// three-byte ESC sequences. Of what is left only printable characters, line feeds and tabs
// stay: no carriage return or backspace to overwrite what was shown, no direction mark or
// override to reorder it, no other control to reach a terminal later.
QString strip(const QString& text);

} // namespace TerminalText

#pragma once

#include <QString>

// Text that a program wrote for a terminal, made fit to show elsewhere.
namespace TerminalText {

// Removes escape sequences: CSI (colours, cursor moves), OSC and the other string controls
// up to their terminator, and two- or three-byte ESC sequences.
QString strip(const QString& text);

} // namespace TerminalText

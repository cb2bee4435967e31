// Text that came from a server, before it is shown, printed or stored:
// control characters (C0 except tab, DEL, C1) would reach a terminal as
// escape sequences or break a line-based file.
#pragma once

#include <QString>
#include <QStringView>

namespace servertext {

// Whether c is a control character that must not pass (tab passes).
bool isRefusedControl(QChar c);
bool hasControls(QStringView s);
// s without any refused control character.
QString withoutControls(QStringView s);

} // namespace servertext

// Where the interface texts go: which control of which window (both by
// object name) shows which text of the current LanguagePack. The windows
// apply the list; keeping it here lets a test read every text a pack puts
// on screen without building a window.
#pragma once

#include "options/languagepack.h"

#include <QList>
#include <QString>

struct CaptionAssignment
{
    enum class Role {
        Text,     // a button's, label's, action's text, a group box's or menu's title
        Hint,     // the tool tip
        Window,   // the window's caption
        ListItem, // entry `item` of a list or combo box
    };
    QString window;  // object name of the window ("TForm2")
    QString control; // object name inside it; empty for the window itself
    Role role = Role::Text;
    QString text;
    int item = -1;
};

namespace captiontable {

// Every assignment of the current texts: the program's own texts first,
// then the main menu and the numbered strings, so that the numbered table
// wins where both name a control.
QList<CaptionAssignment> assignments(const LanguagePack &pack);

} // namespace captiontable

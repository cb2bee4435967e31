/*
 * Builds the flat list that says which text goes on which control, out of the texts of one
 * LanguagePack. assignments() walks three sources in a fixed order: the program's own texts, whose
 * keys spell out their target, then the main-menu captions, then the constant table kRows, which
 * ties numbered strings to controls. cut() and menuCaption() shape a text on its way into the
 * list. Nothing is deduplicated: a control may appear more than once and the later entry has to
 * win, so the list must be applied from front to back. No state is kept between calls.
 */
#include "options/captiontable.h"

namespace captiontable {

namespace {

using Role = CaptionAssignment::Role;

// Which piece of a source text a row puts on its control. This lets one string of a pack serve two
// places, as string 107 does for the text and the hint of TForm5's CheckBox2. A new value needs
// its own case in cut(), which otherwise returns the text whole.
enum class Cut {
    None,
    BeforeParen, // up to the first "(" (a shortcut note)
    BeforeBar,   // a check box's caption of "caption|hint"
    AfterBar,    // its hint
    First4,      // "Автоматически" as "Авто"
};

// One numbered string (or a main-menu caption) placed on a control.
struct Row
{
    const char *window;
    // An empty name goes with Role::Window, as in the rows that title TForm3, TForm6 and TForm8.
    const char *control;
    Role role;
    // Number passed to LanguagePack::str(). A negative value sends the row to menuItem instead.
    int string; // -1: menuItem's caption
    // The rows are filled by position, so one that needs a late member has to spell out those
    // before it, and reordering the members would break the table. The prefix is added after the
    // cut, so a cut cannot remove it.
    const char *prefix = "";
    // Lets one string label several controls: string 164 with " 1", " 2" and " 3" titles three
    // group boxes of TForm5.
    const char *suffix = "";
    Cut cut = Cut::None;
    // Key of a main-menu item, looked at only when string is negative; the control then follows
    // the wording of the menu.
    const char *menuItem = "";
    // Position of the entry, counted from 0, for Role::ListItem; rows of the other roles leave it
    // at -1.
    int item = -1;
};

// clang-format off
const Row kRows[] = {
    // main window
    {"TForm1", "ToRoot", Role::Text, 27}, {"TForm1", "Button4", Role::Text, 28},
    {"TForm1", "Button1", Role::Text, 16}, {"TForm1", "Button1", Role::Hint, 16},
    {"TForm1", "Button2", Role::Text, 14}, {"TForm1", "Button2", Role::Hint, 14},
    {"TForm1", "Button12", Role::Text, 29}, {"TForm1", "CheckBox1", Role::Text, 30},
    {"TForm1", "BitBtn4", Role::Hint, 31}, {"TForm1", "BitBtn2", Role::Hint, 32},
    {"TForm1", "ReloadBtn", Role::Hint, 33}, {"TForm1", "Closebtn", Role::Hint, 34},
    {"TForm1", "BitBtn3", Role::Hint, 35}, {"TForm1", "CheckBox2", Role::Text, 36},
    {"TForm1", "CheckBox3", Role::Text, 37}, {"TForm1", "CheckBox5", Role::Text, 38},
    {"TForm1", "Label4", Role::Text, 39},
    // settings window
    {"TForm2", "Button1", Role::Text, 25}, {"TForm2", "Button2", Role::Text, 91},
    {"TForm2", "Button3", Role::Text, 26}, {"TForm2", "Label4", Role::Text, 44},
    {"TForm2", "Label5", Role::Text, 45}, {"TForm2", "Label3", Role::Text, 46},
    {"TForm2", "Label6", Role::Text, 47}, {"TForm2", "CheckBox3", Role::Text, 49},
    {"TForm2", "GroupBox1", Role::Text, 50}, {"TForm2", "GroupBox2", Role::Text, 51},
    {"TForm2", "GroupBox1", Role::Hint, 103}, {"TForm2", "GroupBox2", Role::Hint, 103},
    {"TForm2", "Label1", Role::Text, 52}, {"TForm2", "Button11", Role::Text, 9},
    {"TForm2", "Button13", Role::Text, 32, "", "", Cut::BeforeParen},
    {"TForm2", "RadioButton5", Role::Text, 54}, {"TForm2", "RadioButton7", Role::Text, 54},
    {"TForm2", "CheckBox8", Role::Text, 55}, {"TForm2", "GroupBox4", Role::Text, 86},
    {"TForm2", "CheckBox1", Role::Text, 87}, {"TForm2", "RadioButton6", Role::Text, 88},
    {"TForm2", "RadioButton8", Role::Text, 88, "", "", Cut::First4},
    {"TForm2", "CheckBox2", Role::Text, 89}, {"TForm2", "Button6", Role::Text, 108},
    {"TForm2", "Label14", Role::Text, 69}, {"TForm2", "CheckBox4", Role::Text, 96},
    {"TForm2", "CheckBox7", Role::Text, 73}, {"TForm2", "CheckBox6", Role::Text, 158},
    // item properties
    {"TForm3", "", Role::Window, 60}, {"TForm3", "Label2", Role::Text, 57},
    {"TForm3", "Button1", Role::Text, 17}, {"TForm3", "Button5", Role::Text, 9},
    {"TForm3", "Button4", Role::Text, 63}, {"TForm3", "Image1", Role::Hint, 93},
    {"TForm3", "Button7", Role::Text, 148}, {"TForm3", "GroupBox1", Role::Text, 153},
    {"TForm3", "Label7", Role::Text, 154}, {"TForm3", "CheckBox5", Role::Text, 79},
    {"TForm3", "Panel1", Role::Text, 176},
    // hidden-UID editor
    {"TForm4", "Button12", Role::Text, 61, "", "(appshellmenu)"},
    {"TForm4", "Button13", Role::Text, 61, "", "(matrixmenu)"},
    {"TForm4", "Button1", Role::Text, 62}, {"TForm4", "Button9", Role::Text, 63},
    {"TForm4", "CheckBox2", Role::Text, 64}, {"TForm4", "Label6", Role::Text, 65},
    {"TForm4", "Label7", Role::Text, 66}, {"TForm4", "Label8", Role::Text, 67},
    {"TForm4", "Label3", Role::Text, 68}, {"TForm4", "Label10", Role::Text, 70},
    {"TForm4", "Button2", Role::Text, 71}, {"TForm4", "Button3", Role::Text, 58},
    {"TForm4", "Button4", Role::Text, 83}, {"TForm4", "Label1", Role::Text, 84},
    {"TForm4", "Label9", Role::Text, 85}, {"TForm4", "BitBtn1", Role::Text, -1, "", "", Cut::None, "Help"},
    {"TForm4", "ListView1", Role::Hint, 184}, {"TForm4", "ListView2", Role::Hint, 184},
    // new item
    {"TForm5", "Button3", Role::Text, 9}, {"TForm5", "Label6", Role::Text, 74},
    {"TForm5", "Label14", Role::Text, 75, "  *"},
    {"TForm5", "CheckBox2", Role::Text, 107, "", "", Cut::BeforeBar},
    {"TForm5", "CheckBox2", Role::Hint, 107, "", "", Cut::AfterBar},
    {"TForm5", "Button8", Role::Text, 148}, {"TForm5", "GroupBox2", Role::Text, 152},
    {"TForm5", "GroupBox1", Role::Text, 153}, {"TForm5", "Button1", Role::Text, 156},
    {"TForm5", "Button5", Role::Text, 156}, {"TForm5", "LabeledEdit1", Role::Text, 25, "   ", ":"},
    {"TForm5", "Panel3", Role::Text, 176},
    {"TForm5", "Label23", Role::Text, 179, "", ":"}, {"TForm5", "Label15", Role::Text, 179, "", ":"},
    {"TForm5", "Label18", Role::Text, 179, "", ":"}, {"TForm5", "Label24", Role::Text, 180, "", ":"},
    {"TForm5", "Label19", Role::Text, 180, "", ":"}, {"TForm5", "Label16", Role::Text, 180, "", ":"},
    {"TForm5", "Label28", Role::Text, 181, "", ":"}, {"TForm5", "Label20", Role::Text, 181, "", ":"},
    {"TForm5", "Label17", Role::Text, 181, "", ":"},
    {"TForm5", "GroupBox3", Role::Text, 164, "", " 1"}, {"TForm5", "GroupBox4", Role::Text, 164, "", " 2"},
    {"TForm5", "GroupBox5", Role::Text, 164, "                                        ", " 3"},
    // cleaning
    {"TForm6", "", Role::Window, 119}, {"TForm6", "Label1", Role::Text, 120},
    {"TForm6", "CheckListBox1", Role::ListItem, 121, "", "", Cut::None, "", 0},
    {"TForm6", "CheckListBox1", Role::ListItem, 122, "", "", Cut::None, "", 1},
    {"TForm6", "CheckListBox1", Role::ListItem, 123, "", "", Cut::None, "", 2},
    {"TForm6", "CheckListBox1", Role::ListItem, 124, "", "", Cut::None, "", 3},
    {"TForm6", "CheckListBox1", Role::ListItem, 125, "", "", Cut::None, "", 4},
    {"TForm6", "Label2", Role::Text, 126}, {"TForm6", "Label3", Role::Text, 127},
    {"TForm6", "Label4", Role::Text, 124}, {"TForm6", "Label6", Role::Text, 125},
    {"TForm6", "Button2", Role::Text, 128},
    // rename
    {"TForm7", "Button3", Role::Text, 20}, {"TForm7", "GroupBox4", Role::Text, 152},
    {"TForm7", "Button6", Role::Text, 157}, {"TForm7", "Button7", Role::Text, 9},
    {"TForm7", "Label1", Role::Text, 178},
    {"TForm7", "Label9", Role::Text, 179, "", ":"}, {"TForm7", "Label8", Role::Text, 179, "", ":"},
    {"TForm7", "Label3", Role::Text, 179, "", ":"}, {"TForm7", "Label23", Role::Text, 179, "", ":"},
    {"TForm7", "Label10", Role::Text, 180, "", ":"}, {"TForm7", "Label24", Role::Text, 180, "", ":"},
    {"TForm7", "Label4", Role::Text, 180, "", ":"}, {"TForm7", "Label16", Role::Text, 180, "", ":"},
    {"TForm7", "Label11", Role::Text, 181, "", ":"}, {"TForm7", "Label28", Role::Text, 181, "", ":"},
    {"TForm7", "Label5", Role::Text, 181, "", ":"}, {"TForm7", "Label17", Role::Text, 181, "", ":"},
    {"TForm7", "Label14", Role::Text, 182}, {"TForm7", "CheckBox1", Role::Text, 177},
    {"TForm7", "GroupBox1", Role::Text, 164, "", " 1"}, {"TForm7", "GroupBox2", Role::Text, 164, "", " 2"},
    {"TForm7", "GroupBox3", Role::Text, 164, "                                        ", " 3"},
    // new menu file
    {"TForm8", "", Role::Window, -1, "", "", Cut::None, "NewMenuFile"},
    {"TForm8", "GroupBox1", Role::Text, 86}, {"TForm8", "CheckBox2", Role::Text, 156},
    {"TForm8", "CheckBox1", Role::Text, 160},
    {"TForm8", "GroupBox2", Role::Text, 161, "", " (101f8847.txt)"},
    {"TForm8", "Label1", Role::Text, 84}, {"TForm8", "Panel1", Role::Text, 162, "", ":"},
    {"TForm8", "CheckBox3", Role::Text, 163}, {"TForm8", "Button3", Role::Text, 165},
    {"TForm8", "Button4", Role::Text, 9},
    {"TForm8", "ComboBox1", Role::ListItem, 102, "", "", Cut::None, "", 2},
    {"TForm8", "Button2", Role::Text, 170},
    {"TForm8", "CheckBox4", Role::Text, 164, "", " 1"}, {"TForm8", "CheckBox5", Role::Text, 164, "", " 2"},
    {"TForm8", "CheckBox6", Role::Text, 164, "", " 3"}, {"TForm8", "CheckBox7", Role::Text, 164, "", " 4"},
    // MIF manager
    {"TSVGForm", "Button1", Role::Text, 62, "", " mif"}, {"TSVGForm", "Button2", Role::Text, 63, "", " mif"},
    {"TSVGForm", "Button4", Role::Text, 135}, {"TSVGForm", "Button3", Role::Text, 136},
    {"TSVGForm", "Button5", Role::Hint, 137}, {"TSVGForm", "CheckBox2", Role::Text, 138},
    {"TSVGForm", "CheckBox1", Role::Text, 139}, {"TSVGForm", "Label1", Role::Text, 140, "", ":"},
    {"TSVGForm", "GroupBox1", Role::Text, 141}, {"TSVGForm", "Label2", Role::Text, 144},
    {"TSVGForm", "N1", Role::Text, 150}, {"TSVGForm", "N2", Role::Text, 16},
    {"TSVGForm", "N4", Role::Text, 151}, {"TSVGForm", "Button7", Role::Text, 175},
    {"TSVGForm", "Button9", Role::Text, 48},
    // file associations
    {"TForm11", "lbl1", Role::Text, 21}, {"TForm11", "btn1", Role::Text, 20},
    {"TForm11", "btn3", Role::Text, 9},
};
// clang-format on

QString cut(const QString &s, Cut how)
{
    // Shared by BeforeBar and AfterBar, which must split at the same bar, the first one: "a|b|c"
    // gives the caption "a" and the hint "b|c".
    const qsizetype bar = s.indexOf(QLatin1Char('|'));
    switch (how) {
    case Cut::None:
        return s;
    case Cut::BeforeParen: {
        const qsizetype paren = s.indexOf(QLatin1Char('('));
        // A blank before the parenthesis stays: "Copy (Ctrl+C)" gives "Copy " with its trailing
        // blank.
        return paren < 0 ? s : s.left(paren);
    }
    case Cut::BeforeBar:
        return bar < 0 ? s : s.left(bar);
    case Cut::AfterBar:
        // No bar means no hint. Returning the whole text here would show the caption again as its
        // own tool tip.
        return bar < 0 ? QString() : s.mid(bar + 1);
    case Cut::First4:
        // A text shorter than four characters comes back whole.
        return s.left(4);
    }
    // Reached only by a value outside the enumerators. With no default label above, compilers can
    // warn about an enumerator that has no case.
    return s;
}

// Both the menu loop and the rows of kRows fetch menu captions here, so the window caption of
// TForm8 carries the shortcut note as well.
QString menuCaption(const LanguagePack &pack, const QString &item)
{
    QString caption = pack.menuCaption(item);
    // An empty caption must stay empty: assignments() skips empty menu captions, and a lone
    // shortcut note would get past that test.
    if (item == QLatin1String("NewMenuFile") && !caption.isEmpty())
        caption += QStringLiteral("    (Ctrl+N)");
    return caption;
}

} // namespace

// The result holds the texts as they are now, so after another pack is loaded the caller has to
// ask again and apply the new list. Message keys are passed on too, so whoever applies it must
// expect names that match no window or control.
QList<CaptionAssignment> assignments(const LanguagePack &pack)
{
    QList<CaptionAssignment> out;
    // The own texts: "Window" is the window's caption, "Window.Control" a
    // control's text, "Window.Control.Hint" its hint. Keys that name no
    // control (messages) are read where they are shown and find nothing here.
    for (const QString &key : LanguagePack::extraKeys()) {
        // Even an empty key splits into one part, so at(0) exists for whatever key comes in.
        const QStringList parts = key.split(QLatin1Char('.'));
        // Starts out as a window caption, which is already right for a key of one part.
        CaptionAssignment a{parts.at(0), QString(), Role::Window, pack.extra(key)};
        if (parts.size() >= 2) {
            a.control = parts.at(1);
            // Only exactly three parts ending in "Hint" make a tool tip; a longer key, or another
            // third part, still sets the text of the control named second.
            a.role =
                parts.size() == 3 && parts.at(2) == QLatin1String("Hint") ? Role::Hint : Role::Text;
        }
        out.append(a);
    }
    // Stands after the own texts so that it wins over a "TForm2" key among them. With the built-in
    // texts nothing is added here.
    if (pack.fromPack()) {
        // A pack's settings window is called as its menu item is.
        QString settings = pack.menuCaption(QStringLiteral("mSettings"));
        // A menu caption marks its access key with "&", which a window title would show as a
        // character: "&Settings" becomes "Settings".
        out.append(
            {QStringLiteral("TForm2"), QString(), Role::Window, settings.remove(QLatin1Char('&'))});
    }
    // These keys serve both as keys of a pack's menu section and as object names inside TForm1, so
    // their spelling has to fit both.
    for (const QString &item : LanguagePack::menuKeys()) {
        const QString caption = menuCaption(pack, item);
        if (!caption.isEmpty())
            out.append({QStringLiteral("TForm1"), item, Role::Text, caption});
    }
    // Unlike the menu captions above, an empty source is not skipped here: the control then gets
    // the bare prefix and suffix, for example a lone ":".
    for (const Row &row : kRows) {
        // A string number out of range yields an empty text from str(), so a wrong number in the
        // table shows up as a blank control.
        const QString source = row.string >= 0
                                   ? pack.str(row.string)
                                   : menuCaption(pack, QString::fromLatin1(row.menuItem));
        // With string 107 being "Large|Shows big icons", the BeforeBar row yields the text "Large"
        // and the AfterBar row the hint "Shows big icons".
        out.append(
            {QString::fromLatin1(row.window), QString::fromLatin1(row.control), row.role,
             QString::fromUtf8(row.prefix) + cut(source, row.cut) + QString::fromUtf8(row.suffix),
             row.item});
    }
    return out;
}

} // namespace captiontable

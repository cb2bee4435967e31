// The session announces every change once, after the command is complete,
// naming what changed: a view that redraws from the slot sees the new state.
#include "session/phonecopy.h"

#include <gtest/gtest.h>

using namespace sessiontest;

namespace {

// Records each announcement with the menu text the session held then.
struct Listener
{
    QList<SessionChanges> heard;
    // Grows in step with heard, so the same index in both lists belongs to the same announcement.
    QStringList menuSeen;
    QMetaObject::Connection connection;

    // The slot keeps a reference to the session, so the session must be declared before its
    // listener and outlive it.
    explicit Listener(const Session &s)
    {
        // With no receiver object given, the lambda runs directly inside the emission, so the text
        // it reads is what the session holds at that moment.
        connection = QObject::connect(&s.announcer(), &SessionAnnouncer::changed,
                                      [this, &s](SessionChanges what) {
                                          heard << what;
                                          menuSeen << s.document().text();
                                      });
    }
    // Nothing else ends the connection when the listener goes; a later announcement would write
    // through a dangling this.
    ~Listener() { QObject::disconnect(connection); }
    void clear()
    {
        heard.clear();
        menuSeen.clear();
    }
};

} // namespace

TEST(SessionAnnouncer, EachCommandIsAnnouncedOnceWithWhatItChanged)
{
    PhoneCopy phone;
    ASSERT_EQ(phone.make(), QString());
    Session s;
    // Attached before opening, so that the announcements of the open itself are heard.
    Listener listener(s);
    ASSERT_EQ(phone.open(s), QString());
    ASSERT_FALSE(listener.heard.isEmpty());
    EXPECT_TRUE(listener.heard.last().testFlag(SessionChange::Document));

    struct Step
    {
        const char *label;
        std::function<bool(Session &)> run;
        SessionChanges must;    // named in the one announcement
        SessionChanges mustNot; // not named
    };
    // The order matters: all steps share one session, so undo takes back the deletion, redo
    // repeats it, and close comes last because it ends the document.
    const QList<Step> steps = {
        {"delete", [](Session &x) { return x.deleteTiles(0).ok(); },
         SessionChange::MenuText | SessionChange::History | SessionChange::ShownFolder,
         SessionChange::Languages | SessionChange::Document},
        {"undo", [](Session &x) { return x.undo().ok(); },
         SessionChange::MenuText | SessionChange::History, SessionChange::Document},
        {"redo", [](Session &x) { return x.redo().ok(); }, SessionChange::MenuText, {}},
        {"hide a uid",
         [](Session &x) {
             return x.hideUid(QStringLiteral("0x12345678"), false, HiddenUidList::Kind::Matrix)
                 .ok();
         },
         SessionChange::HiddenText | SessionChange::History, SessionChange::MenuText},
        {"entity text",
         [](Session &x) {
             return x.setEntityText(1, QStringLiteral("qtn_fldr_root_level"), QStringLiteral("К"))
                 .ok();
         },
         SessionChange::Languages, SessionChange::MenuText},
        {"close", [](Session &x) { return x.close().ok(); }, kEverySessionChange, {}},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.label);
        listener.clear();
        ASSERT_TRUE(step.run(s));
        // Stops the test here on an empty list, since index 0 is read below.
        ASSERT_EQ(listener.heard.size(), 1);
        // Masking lets flags named in neither set pass: MenuText | History satisfies a must of
        // MenuText, while History alone leaves 0 and fails.
        EXPECT_EQ(listener.heard[0] & step.must, step.must);
        EXPECT_EQ(listener.heard[0] & step.mustNot, SessionChanges());
        // The slot saw the finished state, not a half-done one.
        EXPECT_EQ(listener.menuSeen[0], s.document().text());
    }
}

TEST(SessionAnnouncer, AFailedEditThatChangedNothingAnnouncesNoEdit)
{
    PhoneCopy phone;
    ASSERT_EQ(phone.make(), QString());
    Session s;
    ASSERT_EQ(phone.open(s), QString());
    // Attached after opening, so heard holds only what the failed deletion causes.
    Listener listener(s);
    EXPECT_FALSE(s.deleteTiles(100000).ok());
    // Silence passes too, as does an announcement without MenuText.
    for (SessionChanges what : listener.heard)
        EXPECT_FALSE(what.testFlag(SessionChange::MenuText));
}

// Must not compile: the session hands out its languages, name lists and
// scanner read-only; a change has to be a session command. CTest builds
// this once per forbidden call (FORBIDDEN_CALL picks it) and expects failure.
#include "session/session.h"

int main()
{
    Session session;
#if FORBIDDEN_CALL == 1
    session.dtd().clear();
#elif FORBIDDEN_CALL == 2
    session.names().setUidLines({});
#elif FORBIDDEN_CALL == 3
    session.scanner().options.hideHidden = false;
#elif FORBIDDEN_CALL == 4
    session.hidden().setChanged(true);
#elif FORBIDDEN_CALL == 5
    session.document().clear();
#else
    // The control case: reading compiles, so a failure above is the const.
    return session.dtd().size() + int(session.names().uidLines().size());
#endif
    return 0;
}

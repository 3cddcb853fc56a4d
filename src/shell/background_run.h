// Runs a conversion on a worker thread while the window stays live. The engine's questions,
// messages and progress reach the window's observer on the interface thread, one at a time and in
// the order the run makes them: every call is handed over and waited for.
#pragma once

#include "base/records.h"
#include "engine/conversion_session.h"
#include "engine/run_observer.h"

namespace lumora {

class TKtImageManager;

// Call on the interface thread. Runs Work on a worker thread with an observer that hands every
// call to WindowObserver on this thread, and returns when it has ended; meanwhile the interface
// thread keeps processing events (dialogs, repaint, the Cancel button) in a local event loop.
TConvertReturnInfo RunInBackground(const TRunWork& Work, TRunObserver& WindowObserver);

// ConvertImages of Manager for Job, run so.
TConvertReturnInfo ConvertInBackground(TKtImageManager& Manager, const TConvertInfo& Job,
                                       TRunObserver& WindowObserver);

}  // namespace lumora

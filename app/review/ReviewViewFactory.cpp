/*
 * Turns a set of platform services into a closure that the overlay engine calls each time it needs
 * review content. Each call builds a fresh trait state model and a DiffOverlayView wired to those
 * services and to the shared writing stores. The closure captures the dependencies by value, but
 * those are mostly raw pointers, so what they point to must outlive every use of the factory. The
 * model is made first, handed to the view's services, and then reparented under the view.
 */
#include "app/review/ReviewViewFactory.h"

#include "app/actionmenu/TraitStateModel.h"
#include "app/actionmenu/TraitStateSources.h"
#include "app/backend/NetworkStatusMonitor.h"
#include "app/preferences/DesiredWritingProfessionStore.h"
#include "app/preferences/DesiredWritingTraitStore.h"
#include "app/review/DiffOverlayView.h"
#include "app/review/DiffSegmentActionMenu.h"

namespace zq {

namespace {

// Walks the shared store's professions for a matching ID. When none matches, it falls back to the
// currently selected profession's label, so an unknown or stale ID still yields a label.
QString professionLabel(const QString& professionID) {
  DesiredWritingProfessionStore& store = DesiredWritingProfessionStore::shared();
  for (const DesiredWritingProfession& profession : store.professions()) {
    if (profession.id == professionID) return profession.label;
  }
  return store.selectedProfession().label;
}

}  // namespace

ReviewViewFactory::Factory ReviewViewFactory::make(Dependencies dependencies) {
  return [dependencies](DiffOverlayViewModel& model, bool translucent) -> QWidget* {
    // Dereferences dependencies.notifications, so the factory must not be built with a null
    // notification center.
    auto* traitState = new TraitStateModel(TraitStateSources::fromSharedStores(), *dependencies.notifications);
    DiffOverlayView::Services services;
    services.actions.scheduler = dependencies.scheduler;
    services.actions.preferences = dependencies.preferences;
    services.actions.pasteboard = dependencies.pasteboard;
    // The bundle lookups query the shared trait store each time an event is reported, not once at
    // build time.
    services.actions.events = UsageEventReporter(
        dependencies.trackEvent, [] { return DesiredWritingTraitStore::shared().resolvedBundleID(); },
        [](const QString& bundleID) { return DesiredWritingTraitStore::shared().bundleDisplayName(bundleID); });
    services.traitState = traitState;
    services.inputMonitor = dependencies.inputMonitor;
    services.hotKeys = dependencies.hotKeys;
    // A null network pointer falls back to the shared monitor.
    services.network = dependencies.network ? dependencies.network : &NetworkStatusMonitor::shared();
    services.translucent = translucent;
    services.orderedTraits = [] { return DesiredWritingTraitStore::shared().orderedTraits(); };
    services.professionLabel = professionLabel;
    services.submenus = {dependencies.scheduler, dependencies.screens, dependencies.panels, dependencies.inputMonitor,
                         dependencies.workspace};
    services.submenuStores = SubmenuStores::shared();
    services.notifications = dependencies.notifications;
    auto* view = new DiffOverlayView(model, std::move(services));
    // The view owns its trait state for as long as it exists.
    traitState->setParent(view);
    return view;
  };
}

}  // namespace zq

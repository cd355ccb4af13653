// The shell's start-up after the hand-over: the intro with its play button
// and timer, the loads of everything the first screen needs (started while
// the intro plays), the game-assets package, and the first-screen gate that
// opens the first screen once and dispatches "FIRST_SCREEN_READY".
#include "rt/art/ArtPackage.h"
#include "rt/art/Loader.h"
#include "game/asset/ArtFetch.h"
#include "game/asset/AssetManager.h"
#include "rt/core/Loop.h"
#include "rt/core/Timer.h"
#include "game/data/DataManager.h"
#include "game/data/UserData.h"
#include "rt/display/InputEvents.h"
#include "rt/display/MovieClip.h"
#include "rt/display/Sprite.h"
#include "rt/display/TextField.h"
#include "game/events/Tracker.h"
#include "game/main/Constants.h"
#include "game/main/Intro.h"
#include "game/main/Main.h"
#include "game/main/MainViewController.h"
#include "game/messages/MessageCenter.h"
#include "game/runway/ContestantBar.h"
#include "game/sound/BackGroundMusic.h"
#include "rt/tween/Tweener.h"
#include "game/ui/PopupIntro.h"
#include "game/ui/Pop_Up.h"
#include "game/ui/TopMenu_left.h"
#include "game/ui/TopMenu_right.h"
#include "rt/ui/Tooltip.h"
#include "game/user_boutique/ReDerezira.h"
#include "game/util/Tracer.h"
#include "game/util/Util.h"

namespace game {

namespace {

// Needed because the game-assets handler runs inside the fetch's own event dispatch; the queued
// task holds the fetch until that dispatch is over.
void releaseLater(std::shared_ptr<ArtFetch> fetch) {
    if (auto* loop = rt::Loop::currentOrNull()) loop->post([fetch] {});
}

// Made visible first because introArrived hides these layers; at alpha 0 the change does not
// flash. A null layer is ignored.
void fadeIn(const std::shared_ptr<rt::DisplayObject>& o) {
    if (!o) return;
    o->setVisible(true);
    o->setAlpha(0);
    rt::Tweener::instance().addTween(o, {{{rt::TweenProperty::Alpha, 1}}, MainViewController::FADE_SECONDS, 0,
                                         MainViewController::FADE_EASING, {}});
}

// Used only to report which of these fonts the game-assets package contains.
const char* const kFonts[] = {"frankfurter", "agent_orange", "arial_narrow_bold", "gill_sans_bold", "gill_sans_light"};

} // namespace

// The section becomes the intro before any art arrives, which is what makes sectionLoaded hand the
// movie to introArrived.
void MainViewController::startup() {
    BackGroundMusic::getInstance();
    auto main = mainOrNull();
    if (!main) return;
    // Set before the section changes, because sectionFailed needs this address to recognise a
    // failed intro load.
    introUrl_ = Constants::SERVER_SWF + Constants::INTRO_FILENAME + Constants::ART_EXTENSION;
    main->set_section(Constants::SECTION_INTRO);
    // Stays hidden through the intro; exit_intro shows it again.
    if (main_container) main_container->setVisible(false);
    if (UserData::getInstance()->first_time_visit()) {
        PopupIntro::getInstance()->load_swf();
        // The callback is empty because the avatar art is only requested early here; nothing in
        // this method uses the result.
        AssetManager::getInstance().getAssetFor(Constants::SERVER_SWF + Constants::AVATAR_SWF,
                                                AssetRequester::make([](const auto&, const auto&) {}));
    }
    Pop_Up::getInstance()->load_popups();
    loadGameAssets();
}

// --- the intro ---

void MainViewController::introArrived(const std::shared_ptr<rt::MovieClip>& movie) {
    // Shows and starts the intro, and uses its playing time to load what the first screen needs.
    // Without Main it returns before anything is set.
    auto main = mainOrNull();
    if (!main) return;
    if (auto dm = DataManager::getInstance()) dm->track_game_event("initial_visit", "Intro");
    // From here on the intro counts as arrived: sectionLoaded keeps later movies hidden and
    // sectionFailed no longer retries it.
    intro_screen = movie;
    if (!backdrop_) {
        backdrop_ = makeLayer("intro_backdrop", 0, 0);
        backdrop_->graphics().beginFill(BACKDROP_COLOUR, 1);
        backdrop_->graphics().drawRect(0, 0, Constants::STAGE_WIDTH, Constants::SCREEN_HEIGHT);
        backdrop_->graphics().endFill();
        // Index 0 puts the backdrop behind all of Main's other children. It is built once.
        main->addChildAt(backdrop_, 0);
    }
    movie->setY(0);
    movie->setName("intro_screen");
    // Fires once. It is started right away, so the fade-in is part of the intro's length.
    introTimer_ = std::make_unique<rt::Timer>(INTRO_MS, 1);
    std::weak_ptr<MainViewController> weak = weak_from_this();
    introTimer_->addEventListener(rt::TimerEvents::TIMER, rt::ListenerId::keyed(this, "intro timer"), [weak](rt::Event&) {
        if (auto s = weak.lock()) s->introTimerFired();
    });
    introTimer_->start();
    intro_container->addChild(movie);
    intro_ = Intro::create(movie, shared_from_this());
    movie->play();
    // Leaves the intro alone on the screen. exit_intro brings back the main layer; the headers and
    // the footer wait for show_first_screen.
    for (auto* layer : {main_container.get(), header_container_left.get(), header_container_right.get(),
                        footer_container.get()})
        if (layer) layer->setVisible(false);
    preload_first_screen_swfs();
    movie->setAlpha(0);
    rt::Tweener::instance().addTween(movie, {{{rt::TweenProperty::Alpha, 1}}, FADE_SECONDS, 0, FADE_EASING, {}});
}

// With LOAD_ATTEMPTS at 3, the first and second failures schedule another try and the third goes
// on without the intro. Without a loop no retry can be scheduled, so the first failure already
// goes on. No error message is shown, since the game can be played without the intro.
void MainViewController::introFailed() {
    auto* loop = rt::Loop::currentOrNull();
    if (++introAttempts_ < LOAD_ATTEMPTS && loop) {
        Tracer::out("MainViewController : the intro did not load; trying again");
        std::weak_ptr<MainViewController> weak = weak_from_this();
        loop->schedule(RETRY_MS, [weak] {
            // A second has passed, so the intro may have arrived or ended by now; in either case
            // the retry is dropped.
            if (auto s = weak.lock(); s && !s->intro_screen && !s->introEnded_) s->load_swf(s->introUrl_);
        });
        return;
    }
    // The game goes on without its intro, to the first screen.
    Tracer::out("MainViewController : the intro did not load; the game goes on without it");
    // introArrived normally starts these loads; without an intro they must start here, or the gate
    // would have nothing to wait for.
    preload_first_screen_swfs();
    exit_intro();
}

// Completion is tracked only when the timer runs out; a direct call to exit_intro ends the intro
// without recording it.
void MainViewController::introTimerFired() {
    if (introEnded_) return;
    Tracker::track_first_time(Tracker::INTRO_COMPLETE);
    exit_intro();
}

// The flag is set before anything else, so whichever comes second, the timer or the play button,
// finds the intro ended and returns.
void MainViewController::exit_intro() {
    if (introEnded_) return;
    introEnded_ = true;
    // Stopped but not destroyed, because this call may come from the timer's own event.
    if (introTimer_) introTimer_->stop();
    if (intro_screen) {
        intro_screen->stop();
        // Taken off its parent before the shell's reference is dropped, as the pointer is needed
        // for the removal.
        if (auto* parent = intro_screen->parent()) parent->removeChild(intro_screen.get());
        intro_screen.reset();
    }
    if (intro_container) intro_container->setVisible(false);
    auto main = mainOrNull();
    if (!main) return;
    // No section change: the intro's frame rate stays, popups and notices stay.
    main->current_section = first_section;
    // By now current_section equals first_section, which is the condition the gate tests first.
    if (main_container) main_container->setVisible(true);
    // Covers the wait between the end of the intro and the opening of the gate.
    show_preloader();
    std::weak_ptr<MainViewController> weak = weak_from_this();
    // The gate is checked once the user data has been read; without a data manager there is
    // nothing to wait for and it is checked at once.
    if (auto dm = DataManager::getInstance())
        dm->get_user_data([weak] {
            if (auto s = weak.lock()) s->check_first_screen_swfs();
        });
    else check_first_screen_swfs();
}

// --- the first screen's loads ---

void MainViewController::preload_first_screen_swfs() {
    // Both introArrived and introFailed lead here, and the loads must not be started twice.
    if (firstLoadsStarted_) return;
    firstLoadsStarted_ = true;
    loadFirstScreen();
    MessageCenter::getInstance()->load_swf();
    TopMenu_left::getInstance()->load_swf();
    TopMenu_right::getInstance()->load_swf();
    ContestantBar::getInstance().load_swf();
}

// A first section other than the boutique gets the city's package. Also called again by the retry
// in sectionFailed.
void MainViewController::loadFirstScreen() {
    const std::string& package =
        first_section == Constants::SECTION_MY_BOUTIQUE ? Constants::USER_BOUTIQUE_FILENAME : Constants::CITY_FILENAME;
    // Passing false keeps this load out of lastRequested_, so it cannot outdate the request for
    // the intro. The number is stored only after startLoad returns, so it is matched only for a
    // load that ends later than that.
    firstScreenLoad_ = startLoad(Constants::SERVER_SWF + package + Constants::ART_EXTENSION, false);
}

// Keeps the movie transparent in the main layer; the gate fades it in if the first section is the
// city.
void MainViewController::firstScreenArrived(const std::shared_ptr<rt::MovieClip>& movie) {
    screen = movie;
    movie->setX(SECTION_X);
    movie->setAlpha(0);
    if (main_container) main_container->addChild(movie);
    auto main = mainOrNull();
    // During the intro the gate would refuse anyway; exit_intro sees to the check afterwards.
    if (main && main->current_section == Constants::SECTION_INTRO) return;
    check_first_screen_swfs();
}

void MainViewController::loadGameAssets() {
    gameAssetsFetch_ = std::make_shared<ArtFetch>();
    std::weak_ptr<MainViewController> weak = weak_from_this();
    // Serves both ends of the load: a null reason means it completed. The first call empties
    // gameAssetsFetch_, so a second one returns at once.
    auto finish = [weak](const std::string* why) {
        auto s = weak.lock();
        if (!s || !s->gameAssetsFetch_) return;
        // The member is emptied before a retry can put a new fetch there.
        auto f = std::move(s->gameAssetsFetch_);
        releaseLater(f);
        auto package = f->loader()->package();
        // A load that completes without yielding a package is treated as a failure and retried.
        if (!why && package) {
            s->game_assets_loaded(package);
            return;
        }
        Tracer::out("MainViewController > game assets : " + (why ? *why : std::string("not a package")));
        std::weak_ptr<MainViewController> again = s;
        retry_or_report("the game assets", s->gameAssetsAttempts_, [again] {
            // A package may have been handed in through game_assets_loaded during the wait; then
            // no new load is needed.
            if (auto me = again.lock(); me && !me->gameAssets_) me->loadGameAssets();
        });
    };
    auto& info = gameAssetsFetch_->loader()->contentLoaderInfo();
    info.addEventListener(rt::Event::COMPLETE, [finish](rt::Event&) { finish(nullptr); });
    info.addEventListener(rt::IOEvents::IO_ERROR, [finish](rt::Event& e) {
        auto* err = dynamic_cast<rt::ErrorEvent*>(&e);
        std::string why = err ? err->text : "the load failed";
        finish(&why);
    });
    gameAssetsFetch_->start(Constants::SERVER_SWF + Constants::GAME_ASSETS_FILENAME + Constants::ART_EXTENSION);
}

void MainViewController::game_assets_loaded(const std::shared_ptr<const rt::ArtPackage>& package) {
    // Stored first, since the gate check at the end reads it.
    gameAssets_ = package;
    // The loader has registered the package's fonts.
    std::string fonts;
    // The outer loop runs over kFonts, so the text follows that order: a package with
    // gill_sans_bold and frankfurter gives "frankfurter, gill_sans_bold".
    for (const char* name : kFonts)
        for (const auto& f : package->fonts())
            if (f.name == name) fonts += std::string(fonts.empty() ? "" : ", ") + name;
    // The factory is replaced only when the package has the component; otherwise
    // Util::tooltipClass keeps its value.
    if (package->hasSymbol("Tooltip"))
        Util::tooltipClass = [](const std::string& text, const std::string& skin) { return rt::Tooltip::create(text, skin); };
    else Tracer::out("MainViewController > game assets : no tooltip component");
    Tracer::out("MainViewController > game assets : fonts " + (fonts.empty() ? std::string("none") : fonts));
    check_first_screen_swfs();
}

// --- the gate ---

void MainViewController::city_data_received() {
    // Set before the check, which reads it.
    city_data_ready = true;
    check_first_screen_swfs();
}

// Called whenever something the first screen waits for may have arrived; the last arrival finds
// all conditions met and opens the gate. A new condition added here needs a call to this method
// when it becomes true, or the player stays behind the preloader.
void MainViewController::check_first_screen_swfs() {
    if (gateOpened_) return;
    auto main = mainOrNull();
    // During the intro the section differs from first_section; exit_intro makes them equal.
    if (!main || main->current_section != first_section) return;
    auto user = UserData::getInstance();
    // An empty A-List counts as received; only a missing one holds the gate shut.
    bool ready = !user->user_name.empty() && user->a_list.has_value() && city_data_ready && screen &&
                 TopMenu_left::getInstance()->isReady() && TopMenu_right::getInstance()->isReady() &&
                 ContestantBar::getInstance().isReady() && gameAssets_;
    if (ready) show_first_screen();
}

void MainViewController::show_first_screen() {
    auto main = mainOrNull();
    if (!main) return;
    bool city = first_section == Constants::SECTION_CITY;
    if (city)
        if (auto dm = DataManager::getInstance()) dm->track_game_event("initial_visit", "stylvane_city");
    // Set before the services are started, so that a gate check made by one of them returns at
    // once and does not open the screen twice.
    gateOpened_ = true;
    hide_preloader();
    BackGroundMusic::getInstance().init();
    TopMenu_left::getInstance()->init();
    TopMenu_right::getInstance()->init();
    auto user = UserData::getInstance();
    user->init();
    fadeIn(header_container_left);
    fadeIn(header_container_right);
    // Read once after the user's init, so the choices below agree with each other.
    bool firstVisit = user->first_time_visit();
    if (city) {
        if (screen) {
            rt::Tweener::instance().addTween(screen, {{{rt::TweenProperty::Alpha, 1}}, FADE_SECONDS, 0, FADE_EASING, {}});
            screen->play();
        }
        // On a first visit this is skipped; current_section already names the city, as exit_intro
        // assigned it.
        if (!firstVisit) main->set_section(Constants::SECTION_CITY, false);
        main->init_screen_controller();
    } else if (first_section == Constants::SECTION_MY_BOUTIQUE) {
        // The boutique is started by its own load call; no screen controller is started and no
        // movie is faded in here.
        ReDerezira::getInstance()->load();
    } else {
        Tracer::out("MainViewController > show_first_screen : no first screen for \"" + first_section + "\"");
    }
    ContestantBar::getInstance().init();
    fadeIn(footer_container);
    if (!firstVisit) MessageCenter::getInstance()->init_welcome();
    user->check_initial_fcash_drop();
    // Sent last, so that listeners find the bars started and the section chosen.
    rt::Event ready(FIRST_SCREEN_READY);
    dispatchEvent(ready);
}

// --- loads that fail ---

void MainViewController::retry_or_report(const std::string& what, int& attempts, std::function<void()> again) {
    // Counts the failure first: with three tries allowed, counts 1 and 2 schedule another try and
    // count 3 reports. Without a loop the first failure is reported, since nothing could be
    // scheduled.
    ++attempts;
    auto* loop = rt::Loop::currentOrNull();
    if (attempts < LOAD_ATTEMPTS && loop) {
        Tracer::out("MainViewController : " + what + " did not load; trying again (" + std::to_string(attempts) + ")");
        loop->schedule(RETRY_MS, std::move(again));
        return;
    }
    Tracer::out("MainViewController : " + what + " did not load after " + std::to_string(attempts) + " tries");
    // Back to zero, so a later round of the same load has its full number of tries again.
    attempts = 0;
    // The method is static, so it reaches the shell through getInstance; when there is none, the
    // trace is the only report.
    if (auto shell = getInstance()) shell->show_load_error();
}

void MainViewController::show_load_error() {
    // Comes before the early return, so the preloader goes even when a message is already up.
    hide_preloader();
    // One message serves several failing loads. Before init there is no layer to hold it.
    if (loadError_ || !tip_container) return;
    auto box = makeLayer("load_error", 0, 0);
    box->graphics().beginFill(0x000000, 0.5);
    box->graphics().drawRect(0, 0, Constants::STAGE_WIDTH, Constants::SCREEN_HEIGHT);
    box->graphics().endFill();
    // Centres the panel: on a stage 760 wide, x would be (760 - 460) / 2 = 150. The text field
    // keeps a margin of 20 on each side, which leaves it 420 by 110.
    const double w = 460, h = 150, x = (Constants::STAGE_WIDTH - w) / 2, y = (Constants::SCREEN_HEIGHT - h) / 2;
    box->graphics().lineStyle(3, 0xCC0066, 1);
    box->graphics().beginFill(0xFFFFFF, 1);
    box->graphics().drawRoundRect(x, y, w, h, 24, 24);
    box->graphics().endFill();
    auto field = std::make_shared<rt::TextField>();
    field->setName("message_txt");
    rt::TextFormat format;
    format.font = "Arial";
    format.size = 18;
    format.bold = true;
    format.color = 0x333333;
    format.align = rt::TextAlign::Center;
    field->setDefaultTextFormat(format);
    field->setWordWrap(true);
    field->setMultiline(true);
    field->setSelectable(false);
    field->setWidth(w - 40);
    field->setHeight(h - 40);
    field->setX(x + 20);
    field->setY(y + 20);
    field->setText(LOAD_ERROR_TEXT);
    // Comes after the text, the format and the height are set, since the centring depends on them.
    Util::verticallyCenterText(field);
    box->addChild(field);
    box->setButtonMode(true);
    // The text field takes no clicks of its own, so a tap on the words counts as a tap on the box.
    box->setMouseChildren(false);
    std::weak_ptr<MainViewController> weak = weak_from_this();
    // The listener sits on the whole sheet, so a tap beside the panel closes the message too.
    box->addEventListener(rt::MouseEvent::CLICK, rt::ListenerId::keyed(this, "load error"), [weak](rt::Event&) {
        if (auto s = weak.lock()) s->hide_load_error_only();
    });
    loadError_ = box;
    tip_container->addChild(box);
    if (auto main = mainOrNull()) {
        // Raises the tip layer above layers that were moved up later, such as the preloader's; the
        // banner is then put back on top.
        main->addChild(tip_container);
        main->raiseBanner();
    }
}

void MainViewController::hide_load_error_only() {
    if (loadError_ && loadError_->parent()) loadError_->parent()->removeChild(loadError_.get());
    // Dropping the box lets the next failure show a new one.
    loadError_.reset();
}

// A box that has been taken off its layer in some other way does not count as shown.
bool MainViewController::loadErrorShown() const { return loadError_ && loadError_->parent(); }

} // namespace game

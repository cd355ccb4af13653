/*
 * Readies a figure for tests that dress, tap or zoom it and then look at the drawn colours or the
 * recorded events. SetUp fills the art table and starts listening, but leaves the clip to
 * dressable(), which a test calls before using any helper that reads the clip. Items load
 * asynchronously after that, so a test waits with settled() before it checks a colour or a layer.
 * The helpers look the clip up afresh on each call and hold no state beyond the figure, its
 * requester and the event list.
 */
#pragma once
// A figure of its own with its avatar clip on the stage at (0, 0), its
// events recorded, and item art in plain colours answered from memory.
#include "tests/game/avatar/FigureFixture.h"
#include "tests/game/avatar/TestItems.h"

#include "rt/display/InputEvents.h"

#include <algorithm>

namespace figuretest {

class StagedFigure : public FigureFixture {
protected:
    void SetUp() override {
        FigureFixture::SetUp();
        // The numbers are x, y, width and height in the clip: the gown covers 60 to 140 across and
        // 120 to 360 down. Each item has its own colour, so one pixel tells which item is on top.
        art.files[itemUrl("gown.svart")] = itemArt("#C0143C", 60, 120, 80, 240);
        art.files[itemUrl("mini.svart")] = itemArt("#2550C0", 64, 120, 72, 110);
        art.files[itemUrl("trousers.svart")] = itemArt("#353839", 70, 230, 60, 130);
        art.files[itemUrl("skirt.svart")] = itemArt("#2E9E5B", 66, 230, 68, 60);
        art.files[itemUrl("Sh31.svart")] = itemArt("#EFE8D0", 70, 364, 60, 14);
        art.files[itemUrl("hat.svart")] = itemArt("#E8B020", 60, 6, 80, 30);
        art.files[itemUrl("necklace.svart")] = itemArt("#C9A227", 84, 112, 32, 10);
        art.files[itemUrl("purse.svart")] = itemArt("#9B59B6", 140, 220, 30, 30);
        using game::AvatarController;
        // Only the type is kept, in order of arrival. A test that counts events per step clears
        // the list itself.
        for (const std::string& e : {AvatarController::ITEMS_LOADED, AvatarController::FADE_IN_COMPLETE,
                                     AvatarController::ITEM_REMOVED, AvatarController::CLICK_ITEM,
                                     AvatarController::ZOOM_COMPLETE})
            figure->addEventListener(e, [this](rt::Event& ev) { events.push_back(ev.type()); });
    }

    // The figure's clip has come and stands on the stage.
    void dressable(int mode = game::AvatarController::MODE_RUNWAY) {
        // The mode is set before init(), and the clip is asked for last. It comes later, through
        // the requester, so it is waited for before it goes on the stage.
        figure->mode = mode;
        figure->init();
        figure->get_avatar_mc_for(requester);
        ASSERT_TRUE(until([&] { return requester->clip != nullptr; }));
        stage->addChild(requester->clip);
    }
    std::shared_ptr<rt::MovieClip> clip() { return figure->get_avatar_mc(); }
    std::shared_ptr<rt::MovieClip> styleClip(const std::string& name) {
        return std::dynamic_pointer_cast<rt::MovieClip>(clip()->getChildByName(name));
    }
    // Child 0 of a style clip, when it is a clip.
    std::shared_ptr<rt::MovieClip> colourOf(const std::string& name) {
        auto s = styleClip(name);
        // Gives null for a missing style clip, an empty one, or a first child that is not a
        // MovieClip.
        return s && s->numChildren() ? std::dynamic_pointer_cast<rt::MovieClip>(s->getChildAt(0)) : nullptr;
    }
    std::shared_ptr<rt::DisplayObjectContainer> layer(const std::string& name) {
        return std::dynamic_pointer_cast<rt::DisplayObjectContainer>(clip()->getChildByName(name));
    }
    std::string colourAt(int x, int y) { return rgb(draw(clip())->getPixel32(x, y)); }
    std::size_t count(const std::string& type) const { return std::size_t(std::count(events.begin(), events.end(), type)); }
    // Takes stage coordinates, which match the clip's own only while it stands unscaled at the
    // origin.
    void tap(double x, double y) {
        stage->pointerDown(x, y);
        stage->pointerUp(x, y);
    }
    // A wait that runs out gives false and does not fail the test, so the caller asserts the
    // result.
    bool settled() {
        return until([&] { return figure->loads_in_flight() == 0; });
    }

    std::shared_ptr<game::AvatarController> figure = game::AvatarController::create();
    std::shared_ptr<KeepClip> requester = std::make_shared<KeepClip>();
    std::vector<std::string> events;
};

} // namespace figuretest

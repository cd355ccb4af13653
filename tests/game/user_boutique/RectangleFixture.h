#pragma once
// One 100 by 50 opaque rectangle as the art of a placed-object view: the
// smallest art whose frame, handles and mirrored sides can be worked out by
// hand. The views are built without the art cache or the avatar package:
// the art is handed to them as the cache or the figure would.
//
// At scale s the rectangle's visible pixels span 100 |s| by 50 |s| around
// the view's origin; with s < 0 the colour at the left end is the one drawn
// on the right of the art (kRight), so a mirrored view is told apart.
#include "game/data/Decor.h"
#include "game/data/UserBoutiqueModel.h"
#include "game/data/UserDecor.h"
#include "game/user_boutique/DecorViewController.h"
#include "game/user_boutique/UserBoutiqueModelViewController.h"
#include "rt/display/MovieClip.h"
#include "rt/display/Sprite.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace gametest {

struct RectangleFixture {
    static constexpr double kWidth = 100, kHeight = 50;
    // The left four fifths and the right fifth of the rectangle.
    static constexpr std::uint32_t kLeft = 0x3366CC, kRight = 0xCC3333;

    // A decor art package whose root holds one filled rectangle, drawn from
    // the package's origin (what the art cache would serve).
    static std::string package(const std::string& name, double x, double y, double w, double h, std::uint32_t rgb) {
        char colour[8];
        std::snprintf(colour, sizeof colour, "#%06X", rgb & 0xFFFFFFu);
        nlohmann::json art = {{"type", "shape"},
                              {"graphics",
                               {{{"op", "beginFill"}, {"color", colour}, {"alpha", 1}},
                                {{"op", "rect"}, {"x", x}, {"y", y}, {"width", w}, {"height", h}},
                                {{"op", "endFill"}}}}};
        nlohmann::json asset = {{"type", "clip"},
                                {"frames", {{{"children", {{{"symbol", "art"}, {"name", "art"}}}}}}}};
        return nlohmann::json{{"format", "svart"}, {"version", 1},           {"name", name},
                              {"root", "asset"},   {"symbols", {{"asset", asset}, {"art", art}}}}
            .dump();
    }

    // The art: drawn from (0, 0) of its own clip, as a package's art is.
    static std::shared_ptr<rt::MovieClip> art() {
        auto clip = std::make_shared<rt::MovieClip>();
        auto& g = clip->graphics();
        g.beginFill(kLeft, 1);
        g.drawRect(0, 0, kWidth * 0.8, kHeight);
        g.endFill();
        g.beginFill(kRight, 1);
        g.drawRect(kWidth * 0.8, 0, kWidth * 0.2, kHeight);
        g.endFill();
        return clip;
    }

    // A placed piece of a decor in `category` at (x, y), scale s, id `id`.
    static std::shared_ptr<game::UserDecor> piece(double x, double y, double s = 1,
                                                   const std::string& category = "decor", std::int64_t id = 7) {
        auto article = std::make_shared<game::Decor>();
        article->id = 70;
        article->category = category;
        article->setFile("rectangle");
        auto p = article->newInstance();
        p->id = id;
        p->floor = 1;
        p->x_pos = x;
        p->y_pos = y;
        p->z_pos = 0;
        p->scale = s;
        return p;
    }

    // A decor view of such a piece with the rectangle as its art.
    static std::shared_ptr<game::DecorViewController> decorView(double x, double y, double s = 1,
                                                                const std::string& category = "decor") {
        auto v = game::DecorViewController::create(piece(x, y, s, category));
        v->assetLoaded(art(), "rectangle");
        return v;
    }

    // A model at (x, y), scale s, whose figure's clip is the rectangle.
    static std::shared_ptr<game::UserBoutiqueModelViewController> modelView(double x, double y, double s = 1) {
        auto m = std::make_shared<game::UserBoutiqueModel>();
        m->id = 5;
        m->floor = 1;
        m->x_pos = x;
        m->y_pos = y;
        m->z_pos = 0;
        m->scale = s;
        auto v = game::UserBoutiqueModelViewController::create(m);
        auto clip = art();
        v->set_avatar_mc(clip);
        clip->setAlpha(1); // the figure would fade it in
        return v;
    }
};

} // namespace gametest

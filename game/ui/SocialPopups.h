#pragma once
// The remaining popups of the social side and the second city:
// "a_list_limit" (one more A-List addition for ZuzadivIder),
// "make_me_a_star" (the invitation of friends), the welcome to the second
// city ("paris_welcome", then "paris_intro_1" and "paris_intro_2", which
// ends in its first shop), and "how_to_play", which its close_mc alone
// closes. None takes arguments.
namespace game {

class Pop_Up;

class SocialPopups {
public:
    // The shop the second city's intro ends in.
    static constexpr const char* PARIS_FIRST_SHOP = "giorgios";

    SocialPopups() = delete;

    // Registers the set-ups with the popup manager (Pop_Up::getInstance does).
    static void install(Pop_Up& popups);
};

} // namespace game

#pragma once
// The requests that follow the player's start-up data, on the request frame
// of DataManager: the city list, the social-network friends, the A-List,
// the decor categories, and today's free offer item.
//
// Replies reach their handlers only while the DataManager that sent them is
// alive (its frame drops late replies); the city list's reply reaches the
// city manager through a weak reference.
#include "game/data/Envelope.h"
#include "game/data/Item.h"
#include "rt/data/JsonValue.h"
#include "rt/data/XmlDocument.h"

#include <functional>
#include <memory>
#include <string>

namespace game {

class StartupRequests {
public:
    // Where the replies of get_startup_data go beyond their records.
    struct Handlers {
        // The city list has been read ("data_received" of CityManager).
        std::function<void()> cityDataReceived;
        // The social network's friend objects (data.friends.data).
        std::function<void(const rt::JsonValue& friends)> friendsArrived;
        // The A-List roster (the envelope's data).
        std::function<void(const rt::JsonValue& roster)> aListArrived;
        // After every A-List reply, good or bad: the first-screen gate check.
        std::function<void()> aListEnded;
    };

    // The fetches that follow the start-up data, back to back: the city list
    // (through the first use of CityManager), the friends, the A-List, the
    // decor categories.
    static void get_startup_data(const Handlers& handlers);

    // "city_data.php" in the XML folder with a random cache-breaker; the
    // callback gets the decoded XML. A body that is not XML ends with a trace line.
    static void get_cities_data(std::function<void(const rt::XmlDocument&)> callback);
    // "get_friends.php": the friend list, handed on only while the social
    // network reports a logged-in player when the reply arrives.
    static void get_friends(std::function<void(const rt::JsonValue& friends)> success);
    // "get_a_list.php" with "?time=": success(data) or fail(); `ended` after either.
    static void get_a_list(std::function<void(const rt::JsonValue& roster)> success, std::function<void()> fail,
                           std::function<void()> ended);
    // "load_decor_category_data.php": the decor category list into DecorCategories.
    static void load_decor_category_data();
    // "orl_freeoffer.php" (own body: user_id and the guest's client_key): the decoded value as text
    // goes to process_free_item. Answers "" at once.
    static std::string GetFree_Items();
    // "" or "0": nothing. Otherwise the text is decoded as JSON; an object
    // becomes free_item and raises daily_sponsored_item of UserData; a text
    // that does not decode to an object only writes a trace line.
    static void process_free_item(const std::string& text);
    // The free offer's reply body as the text process_free_item takes:
    // a number's digits or a JSON string's content; nothing otherwise.
    static std::optional<std::string> freeOfferText(const std::string& body);

    // Today's free offer item, or nothing.
    static ItemPtr& free_item();
    static void resetForTests();
};

} // namespace game

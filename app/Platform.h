#pragma once
// The platform hooks a run installs once: pictures and art packages fetched
// over the program's HTTP client, and timeline sounds of art packages played
// on the audio backend (the sound device in a window, the silent one headless).
#include <memory>

namespace rt {
class AudioBackend;
class HttpClient;
} // namespace rt

namespace app {

class Platform {
public:
    // withSound: open the sound device (a window run); otherwise silent.
    explicit Platform(bool withSound);
    ~Platform();
    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;

    // Loaders fetch http(s) addresses through this client from now on.
    void useHttp(std::shared_ptr<rt::HttpClient> http);
    rt::AudioBackend& audio() { return *audio_; }
    const std::shared_ptr<rt::AudioBackend>& audioPtr() const { return audio_; }

private:
    std::shared_ptr<rt::AudioBackend> audio_;
};

} // namespace app

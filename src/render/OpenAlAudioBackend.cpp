/*
 * Plays the engine's voices on a fixed pool of OpenAL sources. A source is either in free_ or in
 * voices_ under its voice's id: Start moves it out of the pool and Stop puts it back. Sample data
 * is uploaded once for each clip and shared by the voices that play it. Two pauses work side by
 * side: SetPaused acts on the single sources, SetDevicePaused on the output as a whole, so neither
 * disturbs the other's state.
 */
#include "render/OpenAlAudioBackend.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <string>

#include "platform/Debug.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/NullAudioBackend.h"

namespace {
ALCdevice* Device(void* d) { return static_cast<ALCdevice*>(d); }
ALCcontext* Context(void* c) { return static_cast<ALCcontext*>(c); }
}  // namespace

std::unique_ptr<AudioBackend> OpenAlAudioBackend::OpenDefaultDevice() {
  ALCdevice* device = alcOpenDevice(nullptr);
  if (!device) {
    Debug::LogError("audio: no sound device could be opened; the game plays silently");
    return std::make_unique<NullAudioBackend>();
  }
  ALCcontext* context = alcCreateContext(device, nullptr);
  if (!context || !alcMakeContextCurrent(context)) {
    Debug::LogError("audio: the sound device '" + std::string(alcGetString(device, ALC_DEVICE_SPECIFIER)) +
                    "' refused a context; the game plays silently");
    if (context) alcDestroyContext(context);
    alcCloseDevice(device);
    return std::make_unique<NullAudioBackend>();
  }
  std::unique_ptr<OpenAlAudioBackend> b(new OpenAlAudioBackend());
  b->device_ = device;
  b->context_ = context;
  // The pool is made once; a frame never creates AL objects for a voice.
  ALuint sources[kSourcePool];
  // Clears an older error, so that the check below speaks of alGenSources alone.
  alGetError();
  alGenSources(kSourcePool, sources);
  if (alGetError() != AL_NO_ERROR) {
    Debug::LogError("audio: OpenAL could not make its sources; the game plays silently");
    return std::make_unique<NullAudioBackend>();  // b's destructor closes the device
  }
  for (ALuint s : sources) {
    // Every sound is heard as if at the listener: the game's sounds are not placed in space.
    alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(s, AL_POSITION, 0, 0, 0);
    alSourcef(s, AL_ROLLOFF_FACTOR, 0);
    b->free_.push_back(s);
  }
  Debug::Log(std::string("audio: playing on '") + b->DeviceName() + "'");
  return b;
}

OpenAlAudioBackend::~OpenAlAudioBackend() {
  // Sources in use join the free ones, so one call deletes them all. They go before the buffers,
  // because OpenAL refuses to delete a buffer that a source still holds; the context must stop
  // being current before it is destroyed.
  for (auto& [id, s] : voices_) {
    alSourceStop(s);
    alSourcei(s, AL_BUFFER, 0);
    free_.push_back(s);
  }
  if (!free_.empty()) alDeleteSources(static_cast<ALsizei>(free_.size()), free_.data());
  for (auto& [clip, buffer] : buffers_) alDeleteBuffers(1, &buffer);
  alcMakeContextCurrent(nullptr);
  if (context_) alcDestroyContext(Context(context_));
  if (device_) alcCloseDevice(Device(device_));
}

const char* OpenAlAudioBackend::DeviceName() const {
  const ALCchar* n = alcGetString(Device(device_), ALC_DEVICE_SPECIFIER);
  return n ? n : "?";
}

unsigned OpenAlAudioBackend::BufferFor(const std::shared_ptr<const AudioClip>& clip) {
  // The key is the clip's bare address, which identifies it only while the clip lives. That is why
  // the shared pointer is stored in uploaded_ along with each new entry.
  auto it = buffers_.find(clip.get());
  if (it != buffers_.end()) return it->second;
  // 16-bit mono is the one format every OpenAL plays.
  const std::vector<std::int16_t> pcm = clip->ToPcm16();
  ALuint buffer = 0;
  alGetError();
  alGenBuffers(1, &buffer);
  alBufferData(buffer, AL_FORMAT_MONO16, pcm.data(), static_cast<ALsizei>(pcm.size() * sizeof(std::int16_t)),
               clip->SampleRate());
  if (alGetError() != AL_NO_ERROR) {
    Debug::LogError("audio: the clip '" + clip->Name() + "' could not be uploaded");
    alDeleteBuffers(1, &buffer);
    // Nothing is remembered about a failed upload, so the next start of this clip tries again.
    return 0;
  }
  buffers_[clip.get()] = buffer;
  uploaded_.push_back(clip);
  return buffer;
}

void OpenAlAudioBackend::Start(VoiceId id, const VoiceStart& voice) {
  // Starting an id that is still in use replaces its sound. Its source returns to the pool first,
  // so a restart succeeds even when all the others are taken.
  Stop(id);
  if (voice.clip->SampleCount() == 0) return;
  if (free_.empty()) {
    if (!reportedFull_) {
      Debug::LogError("audio: more than " + std::to_string(kSourcePool) + " sounds at once; '" + voice.clip->Name() +
                      "' and later extras are not heard");
      reportedFull_ = true;
    }
    return;
  }
  // The buffer comes before the source: a clip that cannot be uploaded takes nothing from the
  // pool.
  const ALuint buffer = BufferFor(voice.clip);
  if (!buffer) return;
  const ALuint s = free_.back();
  free_.pop_back();
  voices_[id] = s;
  alSourcei(s, AL_BUFFER, static_cast<ALint>(buffer));
  alSourcei(s, AL_LOOPING, voice.loop ? AL_TRUE : AL_FALSE);
  alSourcef(s, AL_GAIN, voice.gain);
  alSourcef(s, AL_PITCH, voice.pitch);
  alSourcef(s, AL_SEC_OFFSET, voice.offsetSeconds);
  // Under the pause it waits, ready, at its offset; SetPaused(false) plays it.
  if (paused_) {
    // OpenAL pauses only a source that is playing, so it has to be started for a moment to reach
    // the paused state that SetPaused looks for.
    alSourcePlay(s);
    alSourcePause(s);
  } else {
    alSourcePlay(s);
  }
}

void OpenAlAudioBackend::Change(VoiceId id, float gain, float pitch) {
  auto it = voices_.find(id);
  // A voice that never got a source, for example because the pool was empty, is not in the map;
  // changes to it are ignored.
  if (it == voices_.end()) return;
  alSourcef(it->second, AL_GAIN, gain);
  alSourcef(it->second, AL_PITCH, pitch);
}

void OpenAlAudioBackend::Stop(VoiceId id) {
  auto it = voices_.find(id);
  if (it == voices_.end()) return;
  alSourceStop(it->second);
  // Letting go of the buffer leaves the source clean for its next voice. A sound that ends by
  // itself keeps its source until this is called for its id.
  alSourcei(it->second, AL_BUFFER, 0);
  free_.push_back(it->second);
  voices_.erase(it);
}

void OpenAlAudioBackend::SetPaused(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  for (auto& [id, s] : voices_) {
    ALint state = 0;
    // The state decides, not the map: a sound that has played to its end is stopped, not paused,
    // and must not start again when the pause is lifted.
    alGetSourcei(s, AL_SOURCE_STATE, &state);
    if (paused && state == AL_PLAYING) alSourcePause(s);
    if (!paused && state == AL_PAUSED) alSourcePlay(s);
  }
}

void OpenAlAudioBackend::SetMasterVolume(float volume) {
  masterVolume_ = volume;
  if (!devicePaused_) alListenerf(AL_GAIN, volume);
}

void OpenAlAudioBackend::SetDevicePaused(bool paused) {
  if (paused == devicePaused_) return;
  devicePaused_ = paused;
  ALCdevice* device = Device(device_);
  // Pausing the device leaves the state of each source as it is, so voices held by SetPaused stay
  // held when the device resumes. The functions belong to an extension and are looked up at run
  // time.
  if (alcIsExtensionPresent(device, "ALC_SOFT_pause_device")) {
    auto pause = reinterpret_cast<LPALCDEVICEPAUSESOFT>(alcGetProcAddress(device, "alcDevicePauseSOFT"));
    auto resume = reinterpret_cast<LPALCDEVICERESUMESOFT>(alcGetProcAddress(device, "alcDeviceResumeSOFT"));
    if (pause && resume) {
      (paused ? pause : resume)(device);
      return;
    }
  }
  // Without the extension the sounds run on unheard.
  alListenerf(AL_GAIN, paused ? 0.0f : masterVolume_);
}

int OpenAlAudioBackend::PlayingSources() const {
  int n = 0;
  for (const auto& [id, s] : voices_) {
    ALint state = 0;
    alGetSourcei(s, AL_SOURCE_STATE, &state);
    // The comparison adds 1 or 0; voices that are paused or have run out still hold a source but
    // are not counted.
    n += state == AL_PLAYING;
  }
  return n;
}

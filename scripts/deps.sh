#!/usr/bin/env bash
# Installs, from Debian's packages, whatever the build and the tests need and is missing.
set -euo pipefail

packages=(cmake ninja-build g++ clang clang-format libclang-rt-14-dev libgtest-dev libgmock-dev libbenchmark-dev time
          qt6-base-dev qt6-svg-dev libqt6svg6 fonts-dejavu-core xvfb xauth xdotool)
# The editor's dialogs: aplay plays sample files where no PipeWire or PulseAudio player is.
packages+=(alsa-utils)
# Previews play through Qt Multimedia's audio sink; a test plays them through a PulseAudio
# server of its own and records them back.
packages+=(qt6-multimedia-dev pulseaudio pulseaudio-utils)
# The LV2 instrument, its resampler, and the hosts and tools its tests load it in.
packages+=(lv2-dev libsamplerate0-dev liblilv-dev lilv-utils sordi jalv jackd2 libjack-jackd2-dev)
# Live playing: RtAudio (JACK, PulseAudio and ALSA behind one callback) and RtMidi (the ALSA
# sequencer and JACK MIDI); its end-to-end test runs a private JACK server (jackd2, above).
packages+=(librtaudio-dev librtmidi-dev)
# The manual pages' tests render them with man.
packages+=(man-db groff-base)
# The exported SoundFonts are played back by a real SoundFont player in the tests.
packages+=(fluidsynth)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

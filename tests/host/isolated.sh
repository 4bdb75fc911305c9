#!/bin/sh
# Runs a command cut off from this computer's THR30II and from the claim that Amby Control takes
# on it, so that a plug-in loaded by a test never fights a plug-in in a running DAW for the amp:
#
#   - MIDI: libasound reads only an empty configuration (ALSA_CONFIG_PATH), so the sequencer
#     "default" that JUCE opens to list MIDI devices does not exist and no device is listed;
#   - the claim: Amby Control binds a name in the abstract socket namespace, which belongs to the
#     network namespace, so the command runs in a network namespace of its own (with no network
#     at all); it sees the namespace it came from as AMBY_OUTER_NET_NAMESPACE, to check that its
#     own is another;
#   - /var/tmp, where the framework keeps its inter-process lock files, is a fresh folder in a
#     mount namespace of its own;
#   - with AMBY_LV2_BUNDLE set (the LV2 bundle a test loads), every other LV2 bundle of the plug-in
#     in the system's LV2 folders (a copy the Debian package installed, say) is covered by an empty
#     folder in that namespace: the framework's LV2 hosting searches those folders before the one
#     it is given and takes the first bundle of a URI, so such a copy would stand in for the bundle
#     under test;
#   - with AMBY_VST3_BUNDLE set (the VST3 bundle a test or host loads), every other VST3 bundle of
#     the plug-in (its binary names "Amby Control" by "Dorn Audio") in the system's VST3 folders is
#     covered the same way: a host such as Ardour searches those folders besides the path it is
#     given, and a copy there has the same class. (A copy in ~/.vst3 or ~/.lv2 is out of reach once
#     the command has a home of its own, as every check here gives it.)
#
# The plug-in itself is not told anything: the same bundle a user installs is tested.
#
#   tests/host/isolated.sh COMMAND [ARGUMENT...]
#
# The command sees AMBY_ISOLATED_VAR_TMP (the private folder that is its /var/tmp) and
# ALSA_CONFIG_PATH. As a user other than root it runs as root of a new user namespace (no rights
# beyond the user's own). Exit status: the command's, or 77 when the computer allows no mount
# namespace (ctest reports the test as skipped). Any host that loads the built bundle, the
# Ardour check among them, is run the same way: tests/host/isolated.sh ardour-command ...

set -eu

if [ "${1:-}" = "--inside" ]; then
    private=$2
    shift 2
    mount --bind "$private/var-tmp" /var/tmp
    [ "$(stat -c %d:%i /var/tmp)" = "$(stat -c %d:%i "$private/var-tmp")" ] || {
        echo "isolated.sh: /var/tmp is not private" >&2
        exit 1
    }
    mkdir "$private/empty"
    if [ -n "${AMBY_LV2_BUNDLE:-}" ]; then
        under_test=$(readlink -f "$AMBY_LV2_BUNDLE" || true)
        for manifest in /usr/lib/lv2/*/manifest.ttl /usr/local/lib/lv2/*/manifest.ttl \
                        /usr/lib64/lv2/*/manifest.ttl /usr/local/lib64/lv2/*/manifest.ttl; do
            bundle=$(dirname "$manifest")
            [ -f "$manifest" ] && [ "$(readlink -f "$bundle")" != "$under_test" ] || continue
            grep -qF '<https://dorn-audio.example/amby-control>' "$manifest" || continue
            mount --bind "$private/empty" "$bundle"
            echo "isolated.sh: hid $bundle, another copy of the plug-in than $AMBY_LV2_BUNDLE" >&2
        done
    fi
    if [ -n "${AMBY_VST3_BUNDLE:-}" ]; then
        under_test=$(readlink -f "$AMBY_VST3_BUNDLE" || true)
        for bundle in /usr/lib/vst3/*.vst3 /usr/local/lib/vst3/*.vst3 \
                      /usr/lib64/vst3/*.vst3 /usr/local/lib64/vst3/*.vst3; do
            [ -d "$bundle" ] && [ "$(readlink -f "$bundle")" != "$under_test" ] || continue
            ours=false
            for binary in "$bundle"/Contents/*/*.so; do
                [ -f "$binary" ] && grep -qaF 'Amby Control' "$binary" && grep -qaF 'Dorn Audio' "$binary" \
                    && ours=true && break
            done
            $ours || continue
            mount --bind "$private/empty" "$bundle"
            echo "isolated.sh: hid $bundle, another copy of the plug-in than $AMBY_VST3_BUNDLE" >&2
        done
    fi
    export AMBY_ISOLATED_VAR_TMP="$private/var-tmp"
    export ALSA_CONFIG_PATH="$private/alsa.conf"
    export TMPDIR="$private/tmp"
    exec "$@"
fi

[ $# -gt 0 ] || { echo "usage: $0 COMMAND [ARGUMENT...]" >&2; exit 2; }

private=$(mktemp -d "${TMPDIR:-/tmp}/amby-isolated.XXXXXX")
trap 'rm -rf "$private"' EXIT INT TERM
mkdir "$private/var-tmp" "$private/tmp"
: > "$private/alsa.conf"

if [ "$(id -u)" = 0 ]; then
    namespace="unshare --mount --net --propagation private"
else
    namespace="unshare --user --map-root-user --mount --net --propagation private"
fi

if ! $namespace true 2>/dev/null; then
    echo "isolated.sh: no mount and network namespace here ($namespace); not running $1 without isolation" >&2
    exit 77
fi

AMBY_OUTER_NET_NAMESPACE=$(readlink /proc/self/ns/net)
export AMBY_OUTER_NET_NAMESPACE

status=0
$namespace /bin/sh "$0" --inside "$private" "$@" || status=$?
exit $status

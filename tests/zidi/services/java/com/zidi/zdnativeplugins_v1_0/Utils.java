package com.zidi.zdnativeplugins_v1_0;

import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;

/**
 * Desktop stand-in for the plugin's class: the same static methods, which
 * record what they were handed so that a test can read it back over JNI.
 */
public final class Utils {
    private static final List<String> calls = new ArrayList<>();

    private Utils() {}

    public static void Vibrator(long[] pattern, int repeat) {
        calls.add("Vibrator(" + Arrays.toString(pattern) + ", " + repeat + ")");
    }

    public static void ShowToast(String msg, int length) {
        calls.add("ShowToast(\"" + msg + "\" " + msg.length() + " chars, " + length + ")");
    }

    /** Throws, for the bridge's handling of a failed call. */
    public static void Fail(int code) {
        throw new IllegalStateException("refused " + code);
    }

    /** Every recorded call, one a line, as UTF-8 bytes (JNI's own strings are not UTF-8). */
    public static byte[] Recorded() {
        return String.join("\n", calls).getBytes(StandardCharsets.UTF_8);
    }
}

package com.zidi.zdnativeplugins_v1_0;

import android.content.Context;
import android.os.Build;
import android.os.Handler;
import android.os.Looper;
import android.os.VibrationEffect;
import android.os.Vibrator;
import android.widget.Toast;

import java.lang.reflect.Method;

/**
 * The game's native plugin: vibration and toasts, called from the game's
 * native code through JNI on the game's thread.
 *
 * A pattern alternates vibrating and pausing, in milliseconds, starting with
 * a vibration: {30, 1} buzzes for 30 ms. A repeat of -1 plays it once; an
 * index into the pattern loops from there. A toast length of 1 is long, any
 * other value short.
 */
public final class Utils {
    private static final String ACTIVITY_CLASS = "org.libsdl.app.SDLActivity";

    private Utils() {}

    public static void Vibrator(long[] pattern, int repeat) {
        final Context context = gameContext();
        if (context == null || pattern == null || pattern.length == 0) {
            return;
        }
        final Vibrator vibrator = (Vibrator) context.getSystemService(Context.VIBRATOR_SERVICE);
        if (vibrator == null || !vibrator.hasVibrator()) {
            return;
        }
        // Android's waveform opens with a pause; ours opens with a vibration.
        final long[] timings = new long[pattern.length + 1];
        boolean anyVibration = false;
        for (int i = 0; i < pattern.length; ++i) {
            timings[i + 1] = Math.max(0L, pattern[i]);
            anyVibration |= i % 2 == 0 && timings[i + 1] > 0;
        }
        if (!anyVibration) {
            return;
        }
        final int loopFrom = repeat >= 0 && repeat < pattern.length ? repeat + 1 : -1;
        if (Build.VERSION.SDK_INT >= Build.VERSION_CODES.O) {
            vibrator.vibrate(VibrationEffect.createWaveform(timings, loopFrom));
        } else {
            vibrator.vibrate(timings, loopFrom);
        }
    }

    public static void ShowToast(final String msg, final int length) {
        final Context context = gameContext();
        if (context == null) {
            return;
        }
        final String text = msg == null ? "" : msg;
        final int duration = length == 1 ? Toast.LENGTH_LONG : Toast.LENGTH_SHORT;
        // Toasts belong to the UI thread; the game calls from its own.
        new Handler(Looper.getMainLooper()).post(new Runnable() {
            @Override
            public void run() {
                Toast.makeText(context, text, duration).show();
            }
        });
    }

    // The game's activity, asked of SDL's activity class by name so that this
    // module builds without SDL's Java sources.
    private static Context gameContext() {
        try {
            final Method getContext = Class.forName(ACTIVITY_CLASS).getMethod("getContext");
            return (Context) getContext.invoke(null);
        } catch (ReflectiveOperationException | ClassCastException e) {
            return null;
        }
    }
}

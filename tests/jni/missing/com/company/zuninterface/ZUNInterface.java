package com.company.zuninterface;

/**
 * A platform class that has none of the methods the game calls, only its callbacks: every
 * outgoing call of the game must then fall back to its default.
 */
public final class ZUNInterface {
    static {
        System.loadLibrary("pawpairs");
    }

    private ZUNInterface() {}

    public static native String getAppConfig();
}

/** The native half of the boundary tests (libpawpairs_probe.so). */
final class ZunProbe {
    static {
        System.loadLibrary("pawpairs_probe");
    }

    static final int NETWORK = 0;
    static final int FILE = 1;
    static final int STORE = 2;
    static final int GAME_SERVICE = 3;
    static final int GUI = 4;

    private ZunProbe() {}

    /** A native object implementing the five delegate interfaces, recording each call. */
    static native long newRecorder();

    static native void deleteRecorder(long recorder);

    /** The handle of one of the recorder's interfaces, as the game would pass it. */
    static native long handle(long recorder, int kind);

    /** The calls the recorder received since the last take, strings as UTF-8 hex. */
    static native String[] takeCalls(long recorder);

    /** Runs every outgoing operation of the game once; returns what the returning ones gave. */
    static native String runOutgoing(long recorder);

    /**
     * Calls the eight callback entry points with the recorder's handles (0 for none); returns
     * "reads releases other" of the strings they touched.
     */
    static native String countStringReads(long recorder, String text);

    /** ZUNInterface::pickPictures with the recorder as its delegate. */
    static native void pickPictures(String tag, int maxCount, long recorder);

    /** ZUNInterface::showDialog with the recorder as its delegate. */
    static native void showDialog(String tag, String buttons, long recorder);

    static native boolean platformInstalled();

    static native String configJson();

    static native String utf8Hex(String text);
}

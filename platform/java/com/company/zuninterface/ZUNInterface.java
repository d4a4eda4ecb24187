package com.company.zuninterface;

import java.util.concurrent.ConcurrentLinkedQueue;
import java.util.concurrent.Executor;

/**
 * The platform side of the game's native library (libpawpairs.so).
 *
 * The static methods are what the game calls, on its main thread, with these exact signatures;
 * each is handed to the installed {@link Host}. The native methods are the game's callbacks.
 * The game runs everything on its main thread, so every answer goes through {@link #onMain}:
 * answers given on any other thread are queued and delivered when the main thread runs
 * {@link #runPendingCallbacks()} (a phone build installs its render thread's queue with
 * {@link #setMainThreadExecutor}). Delegate handles are those of the latest registration when
 * the answer is delivered.
 */
public final class ZUNInterface {
    static {
        try {
            System.loadLibrary("pawpairs");
        } catch (UnsatisfiedLinkError notOnLibraryPath) {
            // The application loads the library by its path (System.load), which sets this class
            // up while the library is loading: its native methods bind once that is done. When
            // no library is loaded at all, the first native call throws UnsatisfiedLinkError.
        }
    }

    // The application chooses its host; until then the game runs offline and is told so.
    private static volatile Host host = new NoHost();
    private static volatile long networkDelegate;
    private static volatile long fileDelegate;
    private static volatile long storeDelegate;
    private static volatile long gameServiceDelegate;

    private static final ConcurrentLinkedQueue<Runnable> pending = new ConcurrentLinkedQueue<>();
    private static volatile Executor mainThreadExecutor = pending::add;

    private ZUNInterface() {}

    // ---- Set-up by the application -------------------------------------------------------

    public static void setHost(Host newHost) {
        host = newHost != null ? newHost : new NoHost();
    }

    public static Host getHost() {
        return host;
    }

    /** Runs answers on the game's main thread, e.g. a render thread's event queue. */
    public static void setMainThreadExecutor(Executor executor) {
        mainThreadExecutor = executor;
    }

    /** Delivers the queued answers; call it on the game's main thread, e.g. once a frame. */
    public static int runPendingCallbacks() {
        int delivered = 0;
        for (Runnable answer; (answer = pending.poll()) != null; ++delivered) {
            answer.run();
        }
        return delivered;
    }

    static void onMain(Runnable answer) {
        mainThreadExecutor.execute(answer);
    }

    // ---- Answers from the host, any thread -------------------------------------------------

    public static void answerRequest(String tag, int code, String body, String headersJson,
            String hashPrefix) {
        onMain(() -> onNetworkRequestResponse(tag, code, body, headersJson, hashPrefix,
                networkDelegate));
    }

    public static void answerNetworkState(int state) {
        onMain(() -> onNetworkStateChange(state, networkDelegate));
    }

    public static void answerRequestProgress(String tag, int a, int b) {
        onMain(() -> onNetworkRequestProgress(tag, a, b, networkDelegate));
    }

    public static void answerUnzip(String name, int code, String data) {
        onMain(() -> onUnzipFileResponse(name, code, data, fileDelegate));
    }

    public static void answerUnzipProgress(String name, int a, int b) {
        onMain(() -> onUnzipFileProgress(name, a, b, fileDelegate));
    }

    public static void answerStore(String name, int code, String data) {
        onMain(() -> onStoreResponse(name, code, data, storeDelegate));
    }

    public static void answerGameService(String name, int code, String data) {
        onMain(() -> onGameServiceResponse(name, code, data, gameServiceDelegate));
    }

    /** The click on a dialog shown with showDialog, for the delegate handed with it. */
    public static void answerDialog(String tag, int buttonIndex, String text, long delegate) {
        onMain(() -> onDialogButtonClick(tag, buttonIndex, text, delegate));
    }

    /**
     * The pictures the player chose in the phone's picker, for the delegate handed with
     * pickPictures: full paths of files the game can read (an empty array when the player chose
     * none), or null when no picker could be opened. Paths with a line break cannot be handed
     * over and are left out.
     */
    public static void answerPictures(String tag, String[] paths, long delegate) {
        if (paths == null) {
            answerDialog(tag, PICTURES_UNAVAILABLE, "", delegate);
            return;
        }
        StringBuilder lines = new StringBuilder();
        int count = 0;
        for (String path : paths) {
            if (path == null || path.isEmpty() || path.indexOf('\n') >= 0) {
                continue;
            }
            lines.append(path).append('\n');
            ++count;
        }
        answerDialog(tag, count, lines.toString(), delegate);
    }

    /** The answer of pickPictures when there is no picker. */
    public static final int PICTURES_UNAVAILABLE = -1;

    // ---- Called by the game ----------------------------------------------------------------

    public static void setNetworkDelegate(long delegate) {
        networkDelegate = delegate;
        host.setNetworkDelegate(delegate);
    }

    public static void setFileDelegate(long delegate) {
        fileDelegate = delegate;
        host.setFileDelegate(delegate);
    }

    public static void setStoreDelegate(long delegate) {
        storeDelegate = delegate;
        host.setStoreDelegate(delegate);
    }

    public static void setGameServiceDelegate(long delegate) {
        gameServiceDelegate = delegate;
        host.setGameServiceDelegate(delegate);
    }

    public static void signIn(boolean interactive) {
        host.signIn(interactive);
    }

    public static int isSigned() {
        return host.isSigned();
    }

    public static String getPlayerId() {
        return host.getPlayerId();
    }

    public static String getPlayerName() {
        return host.getPlayerName();
    }

    public static void requestIdentityToken(String nonce) {
        host.requestIdentityToken(nonce);
    }

    public static void openUrl(String url) {
        host.openUrl(url);
    }

    public static void showDialog(String tag, String title, String message, String buttons,
            long delegate) {
        host.showDialog(tag, title, message, buttons, delegate);
    }

    public static void showEditDialog(String tag, String title, String message, String buttons,
            String text, int a, int b, int c, long delegate) {
        host.showEditDialog(tag, title, message, buttons, text, a, b, c, delegate);
    }

    public static void pickPictures(String tag, String title, int maxCount, long delegate) {
        host.pickPictures(tag, title, maxCount, delegate);
    }

    public static void logEvent(String name) {
        host.logEvent(name);
    }

    public static void logEvent(String name, double value) {
        host.logEvent(name, value);
    }

    public static void logEvent(String name, String params) {
        host.logEvent(name, params);
    }

    public static void logEvent(String name, String params, double value) {
        host.logEvent(name, params, value);
    }

    public static void request(String tag, String url, String headers, String extra,
            String postData, String contentType, int option) {
        host.request(tag, url, headers, extra, postData, contentType, option);
    }

    public static void unzipFile(String path) {
        host.unzipFile(path);
    }

    public static boolean deleteFile(String path) {
        return host.deleteFile(path);
    }

    public static void fetchProductInformation() {
        host.fetchProductInformation();
    }

    public static void buy(String identifier) {
        host.buy(identifier);
    }

    // ---- The game's callbacks (main thread only) -------------------------------------------

    /** Stores the build's configuration in the game and returns it as JSON (no keys in it). */
    public static native String getAppConfig();

    private static native void onDialogButtonClick(String tag, int buttonIndex, String text,
            long delegate);

    private static native void onNetworkStateChange(int state, long delegate);

    private static native void onNetworkRequestResponse(String tag, int code, String body,
            String headers, String hashPrefix, long delegate);

    private static native void onNetworkRequestProgress(String tag, int a, int b, long delegate);

    private static native void onUnzipFileResponse(String name, int code, String data,
            long delegate);

    private static native void onUnzipFileProgress(String name, int a, int b, long delegate);

    private static native void onGameServiceResponse(String name, int code, String data,
            long delegate);

    private static native void onStoreResponse(String name, int code, String data,
            long delegate);
}

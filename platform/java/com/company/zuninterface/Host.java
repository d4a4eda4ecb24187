package com.company.zuninterface;

/**
 * What the platform does for the game. ZUNInterface hands every call of the game to the installed
 * host unchanged; a host answers through the ZUNInterface.answer... methods, from any thread.
 * A phone build implements this with the phone's HTTP client, dialogs, store and game service.
 */
public interface Host {
    void setNetworkDelegate(long delegate);

    void setFileDelegate(long delegate);

    void setStoreDelegate(long delegate);

    void setGameServiceDelegate(long delegate);

    void signIn(boolean interactive);

    /** 0 not signed in, 1 signed in, 2 the third state. */
    int isSigned();

    String getPlayerId();

    String getPlayerName();

    /**
     * The signed-in player's identity token over the backend's nonce, answered with
     * answerGameService("identityToken", -144, token), or -147 and "" when there is none.
     */
    void requestIdentityToken(String nonce);

    void openUrl(String url);

    /** buttons is a comma-separated list of labels; report the click with answerDialog. */
    void showDialog(String tag, String title, String message, String buttons, long delegate);

    void showEditDialog(String tag, String title, String message, String buttons, String text,
            int a, int b, int c, long delegate);

    /**
     * The phone's photo picker for up to maxCount pictures, titled title. Answer with
     * ZUNInterface.answerPictures: the chosen pictures copied where the game can read them (the
     * app's cache folder, say), as full paths. A host without a picker answers null.
     */
    default void pickPictures(String tag, String title, int maxCount, long delegate) {
        ZUNInterface.answerPictures(tag, null, delegate);
    }

    void logEvent(String name);

    void logEvent(String name, double value);

    void logEvent(String name, String params);

    void logEvent(String name, String params, double value);

    /**
     * An HTTP request. headers is one header as name + "@" + value (or empty); contentType is
     * the type between two bars (or empty); option is 0 for backend calls, 8 for reachability
     * checks. Answer with answerRequest and the same tag.
     */
    void request(String tag, String url, String headers, String extra, String postData,
            String contentType, int option);

    void unzipFile(String path);

    boolean deleteFile(String path);

    void fetchProductInformation();

    void buy(String identifier);
}

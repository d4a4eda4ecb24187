package com.company.zuninterface;

import java.util.concurrent.atomic.AtomicBoolean;

/**
 * The host until the application installs its own with {@link ZUNInterface#setHost}: it says so
 * once on standard error and lets the game go on offline (requests fail as unreachable, the store
 * is unavailable, nothing is signed in), so a forgotten host is plain to see but ends nothing.
 */
final class NoHost implements Host {
    private final AtomicBoolean reported = new AtomicBoolean();

    private void report(String call) {
        if (!reported.getAndSet(true)) {
            System.err.println("ZUNInterface: no host installed (ZUNInterface.setHost); " + call
                    + " and every later call of the game is not carried out");
        }
    }

    @Override
    public void setNetworkDelegate(long delegate) {}

    @Override
    public void setFileDelegate(long delegate) {}

    @Override
    public void setStoreDelegate(long delegate) {}

    @Override
    public void setGameServiceDelegate(long delegate) {}

    @Override
    public void signIn(boolean interactive) {
        report("signIn");
    }

    @Override
    public int isSigned() {
        return 0;
    }

    @Override
    public String getPlayerId() {
        return "";
    }

    @Override
    public String getPlayerName() {
        return "";
    }

    @Override
    public void requestIdentityToken(String nonce) {
        report("requestIdentityToken");
    }

    @Override
    public void openUrl(String url) {
        report("openUrl");
    }

    @Override
    public void showDialog(String tag, String title, String message, String buttons,
            long delegate) {
        report("showDialog " + tag);
    }

    @Override
    public void showEditDialog(String tag, String title, String message, String buttons,
            String text, int a, int b, int c, long delegate) {
        report("showEditDialog " + tag);
    }

    @Override
    public void logEvent(String name) {}

    @Override
    public void logEvent(String name, double value) {}

    @Override
    public void logEvent(String name, String params) {}

    @Override
    public void logEvent(String name, String params, double value) {}

    @Override
    public void request(String tag, String url, String headers, String extra, String postData,
            String contentType, int option) {
        report("request " + tag);
        ZUNInterface.answerRequest(tag, SandboxHost.CONNECT_FAILED, "", "{}", "");
    }

    @Override
    public void unzipFile(String path) {
        report("unzipFile");
        ZUNInterface.answerUnzip(path, SandboxHost.FILE_UNREADABLE, "");
    }

    @Override
    public boolean deleteFile(String path) {
        return false;
    }

    @Override
    public void fetchProductInformation() {
        report("fetchProductInformation");
        ZUNInterface.answerStore("_store", SandboxHost.STORE_UNAVAILABLE, "");
    }

    @Override
    public void buy(String identifier) {
        report("buy");
        ZUNInterface.answerStore("_store", SandboxHost.STORE_UNAVAILABLE, "");
    }
}

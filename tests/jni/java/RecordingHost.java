import com.company.zuninterface.Host;
import java.util.ArrayList;
import java.util.List;

/** A host that records each call with the parameter types of the method that was reached. */
class RecordingHost implements Host {
    final List<String> calls = new ArrayList<>();
    int signedState = 0x102;  // only the low 8 bits may count: 2
    String playerId = "id-\uD83D\uDC36-你好";
    String playerName = null;  // a null answer reads as ""
    long lastDialogDelegate;

    private void add(String line) {
        calls.add(line);
    }

    @Override public void setNetworkDelegate(long d) { add("setNetworkDelegate(long) " + d); }
    @Override public void setFileDelegate(long d) { add("setFileDelegate(long) " + d); }
    @Override public void setStoreDelegate(long d) { add("setStoreDelegate(long) " + d); }
    @Override public void setGameServiceDelegate(long d) { add("setGameServiceDelegate(long) " + d); }
    @Override public void signIn(boolean interactive) { add("signIn(boolean) " + interactive); }
    @Override public int isSigned() { add("isSigned()"); return signedState; }
    @Override public String getPlayerId() { add("getPlayerId()"); return playerId; }
    @Override public String getPlayerName() { add("getPlayerName()"); return playerName; }
    @Override public void requestIdentityToken(String nonce) { add("requestIdentityToken(String) " + nonce); }
    @Override public void openUrl(String url) { add("openUrl(String) " + url); }

    @Override
    public void showDialog(String tag, String title, String message, String buttons, long d) {
        lastDialogDelegate = d;
        add("showDialog(String,String,String,String,long) " + tag + "|" + title + "|" + message
                + "|" + buttons + "|" + d);
    }

    @Override
    public void showEditDialog(String tag, String title, String message, String buttons,
            String text, int a, int b, int c, long d) {
        add("showEditDialog(String,String,String,String,String,int,int,int,long) " + tag + "|"
                + title + "|" + message + "|" + buttons + "|" + text + "|" + a + "|" + b + "|" + c
                + "|" + d);
    }

    @Override
    public void pickPictures(String tag, String title, int maxCount, long d) {
        lastDialogDelegate = d;
        add("pickPictures(String,String,int,long) " + tag + "|" + title + "|" + maxCount + "|" + d);
    }

    @Override public void logEvent(String name) { add("logEvent(String) " + name); }
    @Override public void logEvent(String name, double v) { add("logEvent(String,double) " + name + "|" + v); }
    @Override public void logEvent(String name, String p) { add("logEvent(String,String) " + name + "|" + p); }

    @Override
    public void logEvent(String name, String p, double v) {
        add("logEvent(String,String,double) " + name + "|" + p + "|" + v);
    }

    @Override
    public void request(String tag, String url, String headers, String extra, String postData,
            String contentType, int option) {
        add("request(String,String,String,String,String,String,int) " + tag + "|" + url + "|"
                + headers + "|" + extra + "|" + postData + "|" + contentType + "|" + option);
    }

    @Override public void unzipFile(String path) { add("unzipFile(String) " + path); }
    @Override public boolean deleteFile(String path) { add("deleteFile(String) " + path); return path.equals("x"); }
    @Override public void fetchProductInformation() { add("fetchProductInformation()"); }
    @Override public void buy(String identifier) { add("buy(String) " + identifier); }
}
